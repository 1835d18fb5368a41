#pragma once
// Start-up and command dispatch: the help settings, \do.bat reset to
// "@exit", one look at the command line, and exactly one command.

#include <string>
#include <vector>

#include "driver/host_arguments.h"
#include "dos/machine.h"

namespace tl {

enum class Command {
  Usage,            // "?" anywhere, tested before the change to upper case
  InfoPages,        // "/INFO"
  SizeReport,       // "/SIZE"
  QuickEdit,        // "/Q"
  ShowPath,         // "/S"
  SetNewPath,       // ";" or a backslash: the argument is the new PATH
  AppendDirectory,  // "/A"
  DeleteDirectory,  // "/D"
  MenuEditor,       // "/E", after the menu store is loaded
  PathMenu,         // anything else, and no argument
};

// The command the command argument calls for, first match wins. Options are
// found anywhere in the argument, in any letter case: after the "?" test the
// argument is tested in upper case. Where the slash separates directories,
// only an argument of option words alone is read for its options; any
// other with ";" or "/" is a new path.
Command recognise_command(std::string argument, DirectorySeparator separator = DirectorySeparator::Backslash);

// The new PATH that the new-path command writes of its argument: in upper
// case where file names ignore case, as DOS wrote it; as typed elsewhere.
std::string new_path_argument(DosServices& dos, std::string argument);

// The program: `words` are the command-line words after the program's name.
[[noreturn]] void run_trelvane(Machine& machine, const std::vector<std::string>& words,
                               DirectorySeparator separator = DirectorySeparator::Backslash);

// The program as a host starts it: the DOS program with the host's words,
// for --version the version line, for --help the list of commands; an
// option of the host's form that the program does not have is refused.
[[noreturn]] void run_trelvane_on_host(Machine& machine, const HostCommandLine& command_line);

}  // namespace tl
