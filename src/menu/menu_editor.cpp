#include "menu/menu_editor.h"

namespace tl {

void edit_menu_store(WindowKit& kit, HelpSettings&, MenuStore&) {
  kit.machine().dos().fail("tl: the menu editor is not built yet");
}

}  // namespace tl
