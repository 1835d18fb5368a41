#pragma once
// The menu editor: a form of twenty fields over the slots of the store.

#include <cstdint>

#include "help/help_settings.h"
#include "menu/menu_store.h"
#include "platform/window_kit.h"

namespace tl {

// Edits the store and saves it; ends the run.
[[noreturn]] void edit_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store);

// The key hook of both editors' forms: reads one key through the kit (hot
// keys and mouse keys included) and sets the end flag for F10.
KeyCode f10_key_hook(WindowKit& kit, std::int16_t& end_flag);

}  // namespace tl
