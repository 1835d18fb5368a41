#include "menu/menu_store.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "menu/menu_editor.h"
#include "menu/stored_sets.h"

namespace tl {

namespace {

constexpr std::string_view could_not_open_message = "\n\n Could Not Open Configuration ..press any key\n\n";
constexpr std::string_view aborted_message = "\n  Aborted ...\n";

// Where the editor's text goes when the store cannot take it: beside the
// store under a name of its own, never over an earlier one that the user
// may not have taken in yet.
constexpr std::string_view unsaved_file_name = "PATH.CFG.unsaved";
constexpr int most_unsaved_files = 20;

std::string unsaved_name(int number) {
  return std::string(unsaved_file_name) + (number == 1 ? "" : "." + std::to_string(number));
}

bool write_whole(std::unique_ptr<DosFile> file, std::string_view text) {
  return file && file->write(text.data(), text.size()) && file->close();
}

// The editor's text in the form tl --import reads, in the first free name
// beside the store, else in the user's private folder; the file's name, or
// nothing when neither could be written.
std::optional<std::string> keep_unsaved_text(DosServices& dos, const MenuStore& store) {
  const std::string text = stored_paths_text(store);
  for (int number = 1; number <= most_unsaved_files; ++number) {
    const std::string name = "\\" + unsaved_name(number);
    FileFault fault;
    if (dos.open_file(name, FileMode::Read, fault) || fault.problem != FileProblem::Missing) continue;
    if (write_whole(dos.open_file(name, FileMode::Write, fault), text)) return dos.describe_file(name);
    break;
  }
  for (int number = 1; number <= most_unsaved_files; ++number) {
    FileFault fault;
    const std::string name = unsaved_name(number);
    if (number < most_unsaved_files &&
        (dos.open_private_file(name, FileMode::Read, fault) || fault.problem != FileProblem::Missing))
      continue;
    if (write_whole(dos.open_private_file(name, FileMode::Write, fault), text)) return dos.describe_private_file(name);
    break;
  }
  return std::nullopt;
}

}  // namespace

std::string store_not_written_text(DosServices& dos, const FileFault& fault) {
  const std::string store = dos.describe_file(menu_store_file_name);
  switch (fault.problem) {
    case FileProblem::Locked: return store + " is locked by another program";
    case FileProblem::Changed: return store + " was changed by another program since this run read it";
    default: return "cannot write " + store + (fault.reason.empty() ? "" : ": " + fault.reason);
  }
}

namespace {

// The store cannot be written. DOS cleared the screen (the open windows
// stay beneath it), had the user acknowledge with a key and ended; the run
// now ends as a fault of the surroundings, naming the file and where the
// editor's text is kept, so that nothing typed is lost. A store changed or
// locked by another program needs no key: the message says it all.
[[noreturn]] void report_store_not_written(Machine& machine, const MenuStore& store, const FileFault& fault) {
  DosServices& dos = machine.dos();
  const bool another_program = fault.problem == FileProblem::Locked || fault.problem == FileProblem::Changed;
  if (!another_program) {
    machine.console().clear_screen();
    machine.console().write_standard_output(could_not_open_message);
    machine.keyboard().read_raw();
    machine.console().write_standard_output(aborted_message);
  }
  std::string message = "tl: the stored paths were not saved: " + store_not_written_text(dos, fault);
  if (fault.problem == FileProblem::Changed) message += "; run tl /E again to edit it as it is now";
  if (const auto kept = keep_unsaved_text(dos, store))
    message += "; the editor's text is kept in " + *kept + " (tl --import " + *kept + " saves it)";
  else
    message += "; the editor's text could not be kept in a file either";
  dos.fail(message);
}

}  // namespace

std::string_view entry_text(const MenuEntry& entry) {
  const auto end = std::find(entry.begin(), entry.end(), std::uint8_t{0});
  return std::string_view(reinterpret_cast<const char*>(entry.data()), static_cast<std::size_t>(end - entry.begin()));
}

bool read_menu_store(DosServices& dos, MenuStore& store, FileFault& fault) {
  auto file = dos.open_file(menu_store_file_name, FileMode::Read, fault);
  if (!file) return false;
  // A shorter file fills only the front of the block; the rest keeps its
  // zero bytes, and bytes past the first 1600 are not read.
  std::array<std::uint8_t, menu_store_size> block{};
  file->seek(0);
  const std::size_t count = file->read(block.data(), block.size());
  file->close();
  for (std::size_t i = 0; i < count; ++i) store.slots[i / menu_slot_size][i % menu_slot_size] = block[i];
  build_entry_table(store);
  return true;
}

std::string store_fault_text(DosServices& dos, const FileFault& fault) {
  return "cannot read the stored paths in " + dos.describe_file(menu_store_file_name) + ": " + fault.reason;
}

void load_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store) {
  DosServices& dos = kit.machine().dos();
  FileFault fault;
  if (read_menu_store(dos, store, fault)) return;
  // Only a missing file is a first run. A store that is there but cannot be
  // read (no right to read it, a FIFO, a folder) is never replaced by twenty
  // blank entries: the run ends and the file stays as it is.
  if (fault.problem == FileProblem::Missing) edit_menu_store(kit, help, store);
  dos.fail("tl: " + store_fault_text(dos, fault) + "; the file is left as it is");
}

// The file is written beside the old one and replaces it only when it was
// written and closed in full, so a full disk leaves the old store whole; a
// failed write or close is reported like a failed create, and a file this
// user may not write counts as one that cannot be created. It is written
// back: it replaces the file this run loaded only while that is unchanged.
bool write_menu_store(DosServices& dos, const MenuStore& store, FileFault& fault) {
  std::array<std::uint8_t, menu_store_size> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = store.slots[i / menu_slot_size][i % menu_slot_size];
  auto file = dos.open_file(menu_store_file_name, FileMode::WriteBack, fault);
  if (!file) return false;
  if (file->seek(0) && file->write(block.data(), block.size()) && file->close()) return true;
  fault = file->fault();
  return false;
}

void save_menu_store(WindowKit& kit, MenuStore& store) {
  FileFault fault;
  if (!write_menu_store(kit.machine().dos(), store, fault)) report_store_not_written(kit.machine(), store, fault);
  build_entry_table(store);
}

void build_entry_table(MenuStore& store) {
  for (int i = 0; i < menu_entry_count; ++i)
    store.entries[static_cast<std::size_t>(i)] = &store.slots[static_cast<std::size_t>(i)];
  store.entries[menu_entry_count] = nullptr;
}

}  // namespace tl
