// The hint for POSIX shells: the line that sources the wrapper beside the
// program, for the start-up file of the shell in $SHELL.

#include "host/shared/wrapper_hint.h"

#include "dos/printable_text.h"

#include <system_error>

namespace tl {

namespace fs = std::filesystem;

namespace {

struct ShellStartUp {
  std::string_view shell;  // the name $SHELL ends in
  std::string_view wrapper;
  std::string_view command;
  std::string_view start_up_file;
};

constexpr ShellStartUp start_ups[] = {
    {"bash", "tl.sh", ".", "~/.bashrc"},
    {"zsh", "tl.sh", ".", "~/.zshrc"},
    {"ksh", "tl.sh", ".", "~/.kshrc"},
    {"fish", "tl.fish", "source", "~/.config/fish/config.fish"},
};
constexpr ShellStartUp any_shell = {"", "tl.sh", ".", "the shell's start-up file"};

// A file name as one word for the shell: as it is when the shell would take
// nothing in it apart, else in single quotes.
std::string shell_word(const std::string& name, bool fish) {
  if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_/.,+@%:=") ==
      std::string::npos)
    return name;
  std::string word = "'";
  for (const char c : name) {
    if (c == '\'')
      word += fish ? "\\'" : "'\\''";
    else if (c == '\\' && fish)
      word += "\\\\";
    else
      word += c;
  }
  return word + "'";
}

// The wrapper that goes with the program that runs: installed beside its
// help, or, for a tl run in the tree it was built in, the copy the build
// made there for it. Linux names the running program in /proc/self/exe.
fs::path wrapper_beside_program(HostDos& dos, std::string_view wrapper) {
  std::error_code error;
  if (!dos.installed_folder().empty() && fs::is_regular_file(dos.installed_folder() / wrapper, error))
    return dos.installed_folder() / wrapper;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  const fs::path built = program.parent_path() / TRELVANE_WRAPPERS_FROM_BUILT_PROGRAM / wrapper;
  return fs::is_regular_file(built, error) ? built : fs::path();
}

const ShellStartUp& start_up_of(const std::optional<std::string>& shell) {
  if (!shell) return any_shell;
  const std::string_view name = std::string_view(*shell).substr(shell->rfind('/') + 1);
  for (const ShellStartUp& start_up : start_ups)
    if (name == start_up.shell) return start_up;
  return any_shell;
}

}  // namespace

std::string wrapper_hint_text(HostDos& dos) {
  if (!dos.new_path_without_wrapper()) return {};
  const ShellStartUp& start_up = start_up_of(dos.setting("SHELL"));
  const fs::path wrapper = wrapper_beside_program(dos, start_up.wrapper);
  std::string line;
  if (!wrapper.empty())
    line = "add \"" + std::string(start_up.command) + " " + shell_word(wrapper.string(), start_up.shell == "fish") +
           "\" to " + std::string(start_up.start_up_file);
  else
    line = "source Trelvane's " + std::string(start_up.wrapper) + " in " + std::string(start_up.start_up_file) +
           " (see tl(1), SHELL WRAPPER)";
  return printable_text("tl: the new PATH is in " + dos.describe_file("\\do.bat") + ", but no shell will read it: " +
                        line + " and start a new shell (to read the file yourself, set TRELVANE_BATCH to it)");
}

}  // namespace tl
