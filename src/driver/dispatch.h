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
// argument is tested in upper case.
Command recognise_command(std::string argument);

// The new PATH that the new-path command writes of its argument: in upper
// case where file names ignore case, as DOS wrote it; as typed elsewhere.
std::string new_path_argument(DosServices& dos, std::string argument);

// The program: `words` are the command-line words after the program's name.
[[noreturn]] void run_trelvane(Machine& machine, const std::vector<std::string>& words);

// The program as a host starts it: the DOS program with the host's words,
// or for --version the version line.
[[noreturn]] void run_trelvane_on_host(Machine& machine, const HostCommandLine& command_line);

}  // namespace tl
