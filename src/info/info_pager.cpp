#include "info/info_pager.h"

namespace tl {

void run_info_pager(WindowKit& kit) { kit.machine().dos().fail("tl: the information pages are not built yet"); }

}  // namespace tl
