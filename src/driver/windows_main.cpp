// trelvane.exe: the program on Windows with a console. The command line is the
// one Windows keeps, split as DOS splits it.

#include "driver/host_main.h"
#include "host/windows/machine.h"

static_assert(tl::HostMachine<tl::ConsoleMachine>);

int main() {
  tl::ConsoleMachine machine;
  const tl::HostCommandLine command_line =
      tl::read_host_command_line(machine.command_words(), tl::DirectorySeparator::Backslash);
  // The undo state is the wrapper's and the host's, no part of DOS.
  if (command_line.undo)
    return tl::run_host_command(machine, [&] { static_cast<tl::HostDos&>(machine.dos()).undo_last_change(); });
  // Windows paths keep DOS's backslash, and with it DOS's order of tests.
  return tl::run_on_host(machine, command_line);
}
