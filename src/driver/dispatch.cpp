#include "driver/dispatch.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "batch/batch_file.h"
#include "driver/path_commands.h"
#include "driver/store_commands.h"
#include "driver/usage_screen.h"
#include "environment/size_report.h"
#include "help/help_settings.h"
#include "info/info_pager.h"
#include "menu/menu_editor.h"
#include "menu/menu_store.h"
#include "menu/path_menu.h"
#include "menu/quick_edit.h"
#include "kit/window_kit.h"
#include "dos/letter_case.h"
#include "dos/program_title.h"

namespace tl {

namespace {

// What --version prints on standard output.
const std::string host_version_line = std::string(program_title) + "\n";

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// On DOS the backslash separates directories and the slash begins an
// option, so any argument with ";" or a backslash is a path. Where the slash
// separates directories, every path is full of slashes, and "/usr/sbin"
// holds "/S": there an argument is read for its options only when it is
// nothing but option words ("/S", "/E/S", "/size", "/?", "?"), and any
// other argument with ";" or "/" is a path, as it would have been with
// backslashes on DOS.
bool made_of_option_words(const std::string& argument) {
  static constexpr std::string_view words[] = {"/INFO", "/SIZE", "/Q", "/S", "/A", "/D", "/E", "/?", "?"};
  const std::string upper = ascii_upper(argument);
  std::string_view rest = upper;
  while (!rest.empty()) {
    const auto word =
        std::find_if(std::begin(words), std::end(words), [&](std::string_view w) { return rest.starts_with(w); });
    if (word == std::end(words)) return false;
    rest.remove_prefix(word->size());
  }
  return true;
}

}  // namespace

// DOS upper-cased the whole argument, and its file names ignore case, so the
// new path named the same directories. Where names tell cases apart, the
// upper-cased path would name other directories, so it keeps its letters.
std::string new_path_argument(DosServices& dos, std::string argument) {
  if (dos.file_names_ignore_case()) argument = ascii_upper(argument);
  return argument;
}

Command recognise_command(std::string argument, DirectorySeparator separator) {
  if (separator == DirectorySeparator::Slash && !made_of_option_words(argument) &&
      (contains(argument, ";") || contains(argument, "/")))
    return Command::SetNewPath;
  if (contains(argument, "?")) return Command::Usage;
  argument = ascii_upper(argument);
  if (contains(argument, "/INFO")) return Command::InfoPages;
  if (contains(argument, "/SIZE")) return Command::SizeReport;
  if (contains(argument, "/Q")) return Command::QuickEdit;
  if (contains(argument, "/S")) return Command::ShowPath;
  if (contains(argument, ";") || contains(argument, "\\")) return Command::SetNewPath;
  if (contains(argument, "/A")) return Command::AppendDirectory;
  if (contains(argument, "/D")) return Command::DeleteDirectory;
  if (contains(argument, "/E")) return Command::MenuEditor;
  return Command::PathMenu;
}

namespace {

// The menu editor or the path menu, over the menu store. Only these run
// with the mouse.
[[noreturn]] void run_menu(WindowKit& kit, HelpSettings& help, Command command) {
  kit.machine().dos().require_full_screen();
  kit.mouse_init();
  kit.set_mouse_mode(MouseMode::Keys);
  MenuStore store;
  load_menu_store(kit, help, store);
  if (command == Command::MenuEditor) edit_menu_store(kit, help, store);
  run_path_menu(kit, store);
}

}  // namespace

void run_trelvane(Machine& machine, const std::vector<std::string>& words, DirectorySeparator separator) {
  WindowKit kit(machine);
  HelpSettings help;

  set_up_program_help(kit, help, path_menu_help_category);
  write_exit_batch(machine);

  const std::string argument = words.empty() ? std::string() : words[0];
  const std::optional<std::string> directory = words.size() > 1 ? std::optional<std::string>(words[1]) : std::nullopt;

  const Command command = recognise_command(argument, separator);
  switch (command) {
    case Command::Usage: show_usage(machine);
    case Command::InfoPages: machine.dos().require_full_screen(); run_info_pager(kit);
    case Command::SizeReport:
      machine.dos().require_memory();
      machine.dos().require_full_screen();
      show_size_report(kit);
    case Command::QuickEdit: machine.dos().require_full_screen(); quick_edit_path(kit, help);
    case Command::ShowPath: show_path(machine);
    case Command::SetNewPath: write_path_batch(machine, new_path_argument(machine.dos(), argument));
    case Command::AppendDirectory: append_directory(machine, directory);
    case Command::DeleteDirectory: delete_directory(machine, directory);
    case Command::MenuEditor:
    case Command::PathMenu: break;
  }
  run_menu(kit, help, command);
}

void run_trelvane_on_host(Machine& machine, const HostCommandLine& command_line) {
  if (!command_line.unknown_option.empty())
    machine.dos().exit(exit_code_surroundings,
                       "tl: unknown option " + command_line.unknown_option + " (tl --help lists the commands)");
  if (command_line.store_command != StoreCommand::None) run_store_command(machine, command_line);
  if (!command_line.version && !command_line.help) run_trelvane(machine, command_line.words, command_line.separator);
  // Like every run, this one first resets \do.bat, so that after exit code 0
  // a wrapper always finds "@exit" or a new PATH there.
  write_exit_batch(machine);
  machine.console().write_standard_output(command_line.help ? host_help_text(command_line.separator)
                                                            : std::string(host_version_line));
  machine.dos().exit(0);
}

}  // namespace tl
