#include "menu/quick_edit.h"

namespace tl {

void quick_edit_path(WindowKit& kit, HelpSettings&) { kit.machine().dos().fail("tl: the quick edit is not built yet"); }

}  // namespace tl
