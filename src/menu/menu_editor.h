#pragma once
// The menu editor: a form of twenty fields over the slots of the store.

#include "help/help_settings.h"
#include "menu/menu_store.h"
#include "platform/window_kit.h"

namespace tl {

// Edits the store and saves it; ends the run.
[[noreturn]] void edit_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store);

}  // namespace tl
