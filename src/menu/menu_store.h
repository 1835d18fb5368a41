#pragma once
// The twenty stored paths: one block of 1600 bytes, twenty slots of 80, kept
// byte for byte in \PATH.CFG.

#include <array>
#include <cstddef>
#include <cstdint>

#include "help/help_settings.h"
#include "platform/window_kit.h"

namespace tl {

inline constexpr int menu_entry_count = 20;
inline constexpr std::size_t menu_slot_size = 80;
inline constexpr std::size_t menu_store_size = menu_entry_count * menu_slot_size;

// One slot: a text ended by a NUL (70 characters as the editor leaves it);
// bytes 71-79 are never interpreted.
using MenuEntry = std::array<std::uint8_t, menu_slot_size>;

struct MenuStore {
  std::array<MenuEntry, menu_entry_count> slots{};
  // The addresses of the twenty slots in order, then a null end mark.
  std::array<const MenuEntry*, menu_entry_count + 1> entries{};
};

// Reads \PATH.CFG into the store; when it cannot be opened the menu editor
// runs instead and ends the run.
void load_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store);
// Writes the store to \PATH.CFG; when that fails, says so and ends the run.
void save_menu_store(WindowKit& kit, MenuStore& store);
void build_entry_table(MenuStore& store);

}  // namespace tl
