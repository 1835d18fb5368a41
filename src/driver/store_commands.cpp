#include "driver/store_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "batch/batch_file.h"
#include "dos/path_check.h"
#include "menu/menu_store.h"
#include "menu/stored_sets.h"

namespace tl {

namespace {

constexpr int nothing_done_exit_code = 1;
constexpr int findings_exit_code = 1;
// More than twenty lines of seventy characters could ever need, with room
// for CR LF and blanks; a longer text is no text of stored paths.
constexpr std::size_t longest_stored_paths_text = 64 * 1024;

std::optional<std::string> operand(const HostCommandLine& command_line) {
  if (command_line.words.size() < 2) return std::nullopt;
  return command_line.words[1];
}

[[noreturn]] void say_nothing_done(DosServices& dos, const std::string& message) {
  dos.exit(nothing_done_exit_code, "tl: " + message);
}

// The store as it is; a missing one means there are no stored paths yet.
void read_store_or_end(DosServices& dos, MenuStore& store) {
  FileFault fault;
  if (read_menu_store(dos, store, fault)) return;
  if (fault.problem == FileProblem::Missing)
    say_nothing_done(dos, "there are no stored paths yet (" + dos.describe_file(menu_store_file_name) +
                              " is not there); tl /E makes them");
  dos.fail("tl: " + store_fault_text(dos, fault));
}

// The number of a stored path, 1 to 20, as the slot's index.
std::optional<std::size_t> slot_numbered(const std::optional<std::string>& word) {
  if (!word || word->empty() || word->size() > 2) return std::nullopt;
  int number = 0;
  for (const char c : *word) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > menu_entry_count) return std::nullopt;
  return static_cast<std::size_t>(number - 1);
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The stored path the operand names, which must not be empty.
std::string_view stored_path_or_end(DosServices& dos, MenuStore& store, const char* option,
                                    const std::optional<std::string>& word) {
  const auto slot = slot_numbered(word);
  if (!slot) say_nothing_done(dos, std::string(option) + " needs the number of a stored path, 1 to 20");
  read_store_or_end(dos, store);
  const std::string_view path = entry_text(store.slots[*slot]);
  if (without_trailing_blanks(path).empty())
    say_nothing_done(dos, "stored path " + std::to_string(*slot + 1) + " is empty; the PATH is unchanged");
  return path;
}

[[noreturn]] void export_stored_paths(Machine& machine) {
  MenuStore store;
  read_store_or_end(machine.dos(), store);
  machine.console().write_standard_output(stored_paths_text(store));
  machine.dos().exit(0);
}

std::string read_whole_text(DosServices& dos, const std::string& name) {
  FileFault fault;
  auto file = dos.open_named_file(name, fault);
  if (!file) dos.fail("tl: cannot read " + name + ": " + fault.reason + "; nothing was saved");
  std::string text(longest_stored_paths_text + 1, '\0');
  std::size_t count = 0;
  while (count < text.size()) {
    const std::size_t read = file->read(text.data() + count, text.size() - count);
    if (read == 0) break;
    count += read;
  }
  const bool closed = file->close();
  if (!closed) dos.fail("tl: cannot read " + name + ": " + file->fault().reason + "; nothing was saved");
  if (count > longest_stored_paths_text)
    dos.fail("tl: " + name + " is too long to be the text of " + std::to_string(menu_entry_count) +
             " stored paths; nothing was saved");
  text.resize(count);
  return text;
}

// The text is checked whole before the store is touched; then it is saved
// as the editor saves, with the same lock and the same check that no other
// program changed the store since it was read.
[[noreturn]] void import_stored_paths(Machine& machine, const std::optional<std::string>& name) {
  DosServices& dos = machine.dos();
  if (!name || name->empty())
    say_nothing_done(dos, "--import needs the file of the stored paths, or - for standard input");
  const std::string text = read_whole_text(dos, *name);
  MenuStore store;
  FileFault fault;
  if (!read_menu_store(dos, store, fault) && fault.problem != FileProblem::Missing)
    dos.fail("tl: " + store_fault_text(dos, fault) + "; nothing was saved");
  if (const auto wrong = read_stored_paths_text(text, store))
    dos.fail("tl: " + *name + " line " + std::to_string(wrong->line) + ": " + wrong->reason + "; nothing was saved");
  if (!write_menu_store(dos, store, fault))
    dos.fail("tl: the stored paths were not saved: " + store_not_written_text(dos, fault));
  dos.exit(0);
}

// As choosing the entry in the path menu: its text as the slot holds it,
// padding and all, through do.bat.
[[noreturn]] void use_stored_path(Machine& machine, const std::optional<std::string>& word) {
  MenuStore store;
  const std::string_view path = stored_path_or_end(machine.dos(), store, "--use", word);
  write_path_batch(machine, path);
}

[[noreturn]] void check_a_path(Machine& machine, const std::optional<std::string>& word) {
  DosServices& dos = machine.dos();
  std::string path;
  if (word) {
    MenuStore store;
    path = dos.substitute_variables(without_trailing_blanks(stored_path_or_end(dos, store, "--check", word)));
  } else {
    path = current_path(dos);
  }
  const auto findings = check_path(path, path_rules(dos.file_names_ignore_case()),
                                   [&dos](const std::string& entry) { return dos.path_entry_facts(entry); });
  std::string lines;
  for (const PathFinding& finding : findings) lines += finding.text + "\n";
  machine.console().write_standard_output(lines);
  dos.exit(findings.empty() ? 0 : findings_exit_code);
}

}  // namespace

void run_store_command(Machine& machine, const HostCommandLine& command_line) {
  // Like every run, this one first resets \do.bat, so that after exit code 0
  // a wrapper always finds "@exit" or a new PATH there.
  write_exit_batch(machine);
  const std::optional<std::string> word = operand(command_line);
  switch (command_line.store_command) {
    case StoreCommand::Export: export_stored_paths(machine);
    case StoreCommand::Import: import_stored_paths(machine, word);
    case StoreCommand::Use: use_stored_path(machine, word);
    case StoreCommand::Check:
    case StoreCommand::None: break;
  }
  check_a_path(machine, word);
}

}  // namespace tl
