#include "driver/path_commands.h"

#include "dos/letter_case.h"
#include "batch/batch_file.h"
#include "dos/program_title.h"

namespace tl {

namespace {

constexpr int show_path_exit_code = 1;
constexpr int missing_directory_exit_code = 1;
constexpr int title_colour = 14;       // yellow
constexpr int path_label_colour = 12;  // light red

// Appending nothing or deleting a lone ";" would spoil the PATH, so a
// missing (or empty) directory argument ends the run with a message.
const std::string& require_directory(Machine& machine, const std::optional<std::string>& directory,
                                     const char* option) {
  if (!directory || directory->empty())
    machine.dos().exit(missing_directory_exit_code,
                       std::string("tl: ") + option + " needs a directory argument, as in TL " + option + " C:\\UTIL");
  return *directory;
}

}  // namespace

void show_path(Machine& machine) {
  const std::string working_path = current_path(machine.dos());
  ConsoleIo& console = machine.console();
  console.set_text_colour(title_colour);
  console.write("\n\r " + std::string(program_title) + "\n\r");
  console.set_text_colour(path_label_colour);
  console.write("\n\r  PATH = ");
  console.write_standard_output(working_path + "\n");
  machine.dos().exit(show_path_exit_code);
}

void append_directory(Machine& machine, const std::optional<std::string>& directory) {
  const std::string& name = require_directory(machine, directory, "/A");
  std::string working_path = current_path(machine.dos());
  working_path += ';';
  working_path += name;
  write_path_batch(machine, working_path);
}

// DOS looked for the pattern anywhere, which served while every entry began
// with its drive letter: a directory typed with its drive could not match
// inside another entry. Entries without drives (every POSIX one begins with
// "/") would match the tail of a longer entry and join what is left to the
// next, so a match begins where an entry does.
void remove_first_match(std::string& text, const std::string& pattern, bool ignore_case) {
  if (pattern.empty() || pattern.size() > text.size()) return;
  const auto same = [ignore_case](char a, char b) { return ignore_case ? same_ignoring_case(a, b) : a == b; };
  for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
    if (at > 0 && text[at - 1] != ';') continue;
    std::size_t i = 0;
    while (i < pattern.size() && same(text[at + i], pattern[i])) ++i;
    if (i == pattern.size()) {
      text.erase(at, pattern.size());
      return;
    }
  }
}

void delete_directory(Machine& machine, const std::optional<std::string>& directory) {
  const std::string& name = require_directory(machine, directory, "/D");
  std::string working_path = current_path(machine.dos());
  working_path += ';';
  remove_first_match(working_path, name + ";", machine.dos().file_names_ignore_case());
  write_path_batch(machine, working_path);
}

}  // namespace tl
