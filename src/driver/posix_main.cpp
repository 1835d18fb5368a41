// tl: the program on a POSIX host with a terminal.

#include <string>
#include <utility>
#include <vector>

#include "driver/host_main.h"
#include "host/posix/machine.h"

static_assert(tl::HostMachine<tl::TerminalMachine>);

int main(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);

  // A POSIX path separates its directories with "/", which DOS took for its
  // options.
  const tl::HostCommandLine command_line = tl::read_host_command_line(std::move(words), tl::DirectorySeparator::Slash);

  tl::TerminalMachine machine;
  // The undo state is the wrapper's and the host's, no part of DOS.
  if (command_line.undo)
    return tl::run_host_command(machine, [&] { static_cast<tl::HostDos&>(machine.dos()).undo_last_change(); });
  return tl::run_on_host(machine, command_line);
}
