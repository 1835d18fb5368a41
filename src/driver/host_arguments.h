#pragma once
// The command line as the host hands it over. The host has already split it
// into words (the shell, or the Windows entry); they are the DOS command
// line, the command argument first, with one exception: the host's own
// conventions for asking a program about itself. An argument that begins
// with "-" names no option on DOS (the options begin with "/"), so these
// take nothing from the DOS program:
//
//   --help, -h   the list of commands, exactly as "/?" gives it
//   --version    the version line on standard output, exit code 0
//
// and the commands on the stored paths that DOS had none of (the word after
// one is its operand):
//
//   --export       the stored paths as text on standard output
//   --import FILE  the stored paths from that text ("-": standard input)
//   --use N        stored path N (1 to 20) as the new PATH
//   --check [N]    what is wrong in the PATH, or in stored path N
//
// Only the whole command argument counts, in exactly these letters; any
// other word beginning with "-" keeps its DOS meaning (it matches no
// option), and the directory argument is never looked at.

#include <string>
#include <string_view>
#include <vector>

namespace tl {

enum class StoreCommand { None, Export, Import, Use, Check };

struct HostCommandLine {
  std::vector<std::string> words;  // the DOS command line after the program's name
  bool version = false;            // --version instead of a DOS command
  StoreCommand store_command = StoreCommand::None;
};

HostCommandLine read_host_command_line(std::vector<std::string> words);

}  // namespace tl
