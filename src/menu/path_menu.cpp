#include "menu/path_menu.h"

namespace tl {

void run_path_menu(WindowKit& kit, MenuStore&) { kit.machine().dos().fail("tl: the path menu is not built yet"); }

}  // namespace tl
