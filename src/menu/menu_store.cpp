#include "menu/menu_store.h"

#include "menu/menu_editor.h"

namespace tl {

void load_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store) {
  edit_menu_store(kit, help, store);
}

void save_menu_store(WindowKit& kit, MenuStore&) {
  kit.machine().dos().fail("tl: the menu store is not built yet");
}

void build_entry_table(MenuStore& store) {
  for (int i = 0; i < menu_entry_count; ++i) store.entries[static_cast<std::size_t>(i)] = &store.slots[static_cast<std::size_t>(i)];
  store.entries[menu_entry_count] = nullptr;
}

}  // namespace tl
