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

// Another program saved the store after this run read it: this run's save
// would drop that without a word, so nothing is saved.
[[noreturn]] void report_store_changed(DosServices& dos) {
  dos.fail("tl: the stored paths were not saved: " + dos.describe_file(menu_store_file_name) +
           " was changed by another program since this run read it; run tl /E again to edit it as it is now");
}

// Another program holds the store's lock and did not let go: nothing is
// saved, and the run ends rather than leave the user waiting on a screen
// that does not answer.
[[noreturn]] void report_store_locked(DosServices& dos) {
  dos.fail("tl: the stored paths were not saved: " + dos.describe_file(menu_store_file_name) +
           " is locked by another program");
}

}  // namespace

std::string_view entry_text(const MenuEntry& entry) {
  const auto end = std::find(entry.begin(), entry.end(), std::uint8_t{0});
  return std::string_view(reinterpret_cast<const char*>(entry.data()), static_cast<std::size_t>(end - entry.begin()));
}

void load_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store) {
  DosServices& dos = kit.machine().dos();
  FileFault fault;
  auto file = dos.open_file(menu_store_file_name, FileMode::Read, fault);
  // Only a missing file is a first run. A store that is there but cannot be
  // read (no right to read it, a FIFO, a folder) is never replaced by twenty
  // blank entries: the run ends and the file stays as it is.
  if (!file && fault.problem == FileProblem::Missing) edit_menu_store(kit, help, store);
  if (!file)
    dos.fail("tl: cannot read the stored paths in " + dos.describe_file(menu_store_file_name) + ": " + fault.reason +
             "; the file is left as it is");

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
// failed write or close is reported like a failed create, and a file this
// user may not write counts as one that cannot be created. It is written
// back: it replaces the file this run loaded only while that is unchanged.
void save_menu_store(WindowKit& kit, MenuStore& store) {
  Machine& machine = kit.machine();
  std::array<std::uint8_t, menu_store_size> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = store.slots[i / menu_slot_size][i % menu_slot_size];

  FileFault fault;
  auto file = machine.dos().open_file(menu_store_file_name, FileMode::WriteBack, fault);
  const bool saved = file && file->seek(0) && file->write(block.data(), block.size()) && file->close();
  if (!saved) {
    const FileProblem problem = file ? file->fault().problem : fault.problem;
    file.reset();
    if (problem == FileProblem::Locked) report_store_locked(machine.dos());
    if (problem == FileProblem::Changed) report_store_changed(machine.dos());
    report_store_not_written(machine);
  }
  build_entry_table(store);
}

void build_entry_table(MenuStore& store) {
  for (int i = 0; i < menu_entry_count; ++i) store.entries[static_cast<std::size_t>(i)] = &store.slots[static_cast<std::size_t>(i)];
  store.entries[menu_entry_count] = nullptr;
}

}  // namespace tl
