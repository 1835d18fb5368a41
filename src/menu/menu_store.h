#pragma once
// The twenty stored paths: one block of 1600 bytes, twenty slots of 80, kept
// byte for byte in \PATH.CFG.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "help/help_settings.h"
#include "kit/window_kit.h"

namespace tl {

inline constexpr int menu_entry_count = 20;
inline constexpr std::size_t menu_slot_size = 80;
inline constexpr std::size_t menu_store_size = menu_entry_count * menu_slot_size;
inline constexpr std::string_view menu_store_file_name = "\\PATH.CFG";

// One slot: a text ended by a NUL (70 characters as the editor leaves it);
// bytes 71-79 are never interpreted.
using MenuEntry = std::array<std::uint8_t, menu_slot_size>;

struct MenuStore {
  std::array<MenuEntry, menu_entry_count> slots{};
  // The addresses of the twenty slots in order, then a null end mark.
  std::array<const MenuEntry*, menu_entry_count + 1> entries{};
};

// The text of a slot: its bytes up to the NUL. A slot without a NUL (a file
// this program did not write) ends with the slot: its text is all 80 bytes,
// and nothing past the slot is ever read.
std::string_view entry_text(const MenuEntry& entry);

// Reads \PATH.CFG into the store; false, and why, when it cannot be read.
bool read_menu_store(DosServices& dos, MenuStore& store, FileFault& fault);
// Writes the store back to \PATH.CFG, as the editor saves it: only while no
// other program changed the file since this run read it, under the lock
// every run takes for that, and in one step; false, and why, when not.
bool write_menu_store(DosServices& dos, const MenuStore& store, FileFault& fault);
// What the user is told of a store that could not be read, or written.
std::string store_fault_text(DosServices& dos, const FileFault& fault);
std::string store_not_written_text(DosServices& dos, const FileFault& fault);

// Reads \PATH.CFG into the store; when it is missing the menu editor runs
// instead and ends the run, and when it cannot be read the run ends.
void load_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store);
// Writes the store to \PATH.CFG; when that fails, keeps the editor's text in
// a file of its own (beside the store, or in the user's private folder),
// says so and ends the run.
void save_menu_store(WindowKit& kit, MenuStore& store);
void build_entry_table(MenuStore& store);

}  // namespace tl
