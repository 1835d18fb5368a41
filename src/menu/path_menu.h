#pragma once
// The path menu: a framed pick list of the twenty stored paths.

#include "menu/menu_store.h"
#include "kit/window_kit.h"

namespace tl {

// Shows the menu; a chosen entry becomes the new PATH, Esc aborts.
[[noreturn]] void run_path_menu(WindowKit& kit, MenuStore& store);

}  // namespace tl
