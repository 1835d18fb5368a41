#pragma once
// The command line as the host hands it over. The host has already split it
// into words (the shell, or the Windows entry); they are the DOS command
// line, the command argument first, with one exception: the host's own
// conventions for asking a program about itself. An argument that begins
// with "-" names no option on DOS (the options begin with "/"), so these
// take nothing from the DOS program:
//
//   --help, -h   the list of commands as plain text on standard output,
//                exit code 0
//   --version    the version line on standard output, exit code 0
//   --undo       the newest change of the PATH by tl in this shell taken
//                back (the host's, from the state its wrapper keeps)
//
// and the commands on the stored paths that DOS had none of (the word after
// one is its operand):
//
//   --export       the stored paths as text on standard output
//   --import FILE  the stored paths from that text ("-": standard input)
//   --use N        stored path N (1 to 20) as the new PATH
//   --check [N]    what is wrong in the PATH, or in stored path N
//
// Only the whole command argument counts, in exactly these letters, and the
// directory argument is never looked at. Any other command argument that
// begins with "-" is an option the program does not have: the host's
// programs refuse it with exit code 2 rather than run the DOS program,
// which would open the path menu.

#include <string>
#include <string_view>
#include <vector>

namespace tl {

// What separates the directories of a path on the host: DOS's backslash,
// which Windows keeps, or the slash, with which DOS began its options. The
// host's entry says which; the dispatch reads the command argument by it.
enum class DirectorySeparator { Backslash, Slash };

enum class StoreCommand { None, Export, Import, Use, Check };

struct HostCommandLine {
  std::vector<std::string> words;  // the DOS command line after the program's name
  bool version = false;            // --version instead of a DOS command
  bool help = false;               // --help or -h instead of a DOS command
  std::string unknown_option{};    // a command argument beginning with "-" that is none of ours
  DirectorySeparator separator = DirectorySeparator::Backslash;
  bool undo = false;  // --undo instead of a DOS command
  StoreCommand store_command = StoreCommand::None;
};

HostCommandLine read_host_command_line(std::vector<std::string> words,
                                       DirectorySeparator separator = DirectorySeparator::Backslash);

}  // namespace tl
