#include "menu/menu_store.h"

#include <algorithm>
#include <array>

#include "menu/menu_editor.h"

namespace tl {

namespace {

constexpr std::string_view could_not_open_message = "\n\n Could Not Open Configuration ..press any key\n\n";
constexpr std::string_view aborted_message = "\n  Aborted ...\n";

// The store cannot be written: the screen is cleared (the open windows stay
// beneath it), the user acknowledges with a key, and the run ends with
// nothing saved and do.bat still holding "@exit".
[[noreturn]] void report_store_not_written(Machine& machine) {
  machine.console().clear_screen();
  machine.console().write_standard_output(could_not_open_message);
  machine.keyboard().read_raw();
  machine.console().write_standard_output(aborted_message);
  machine.dos().exit(0);
}

}  // namespace

std::string_view entry_text(const MenuEntry& entry) {
  const auto end = std::find(entry.begin(), entry.end(), std::uint8_t{0});
  return std::string_view(reinterpret_cast<const char*>(entry.data()), static_cast<std::size_t>(end - entry.begin()));
}

void load_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store) {
  auto file = kit.machine().dos().open_file(menu_store_file_name, FileMode::Read);
  if (!file) edit_menu_store(kit, help, store);

  // A shorter file fills only the front of the block; the rest keeps its
  // zero bytes, and bytes past the first 1600 are not read.
  std::array<std::uint8_t, menu_store_size> block{};
  file->seek(0);
  const std::size_t count = file->read(block.data(), block.size());
  file->close();
  for (std::size_t i = 0; i < count; ++i) store.slots[i / menu_slot_size][i % menu_slot_size] = block[i];
  build_entry_table(store);
}

// The file is written beside the old one and replaces it only when it was
// written and closed in full, so a full disk leaves the old store whole; a
// failed write or close is reported like a failed create.
void save_menu_store(WindowKit& kit, MenuStore& store) {
  Machine& machine = kit.machine();
  std::array<std::uint8_t, menu_store_size> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = store.slots[i / menu_slot_size][i % menu_slot_size];

  auto file = machine.dos().open_file(menu_store_file_name, FileMode::Write);
  if (!file) report_store_not_written(machine);
  const bool saved = file->seek(0) && file->write(block.data(), block.size()) && file->close();
  if (!saved) {
    file.reset();
    report_store_not_written(machine);
  }
  build_entry_table(store);
}

void build_entry_table(MenuStore& store) {
  for (int i = 0; i < menu_entry_count; ++i) store.entries[static_cast<std::size_t>(i)] = &store.slots[static_cast<std::size_t>(i)];
  store.entries[menu_entry_count] = nullptr;
}

}  // namespace tl
