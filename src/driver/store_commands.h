#pragma once
// The commands on the stored paths that need no screen, for a user's own
// files and start-up scripts: the stored paths as text and back, one of them
// as the new PATH, and a look at a PATH for what is wrong in it.

#include "driver/host_arguments.h"
#include "dos/machine.h"

namespace tl {

// Runs the command line's store command; ends the run.
//   --export     exit code 0; 1 when there are no stored paths yet
//   --import     0 once saved; 2 when the text or the store's file is wrong
//                (nothing is saved then)
//   --use N      as choosing entry N in the path menu; 1, and the PATH
//                unchanged, for an empty one
//   --check [N]  one line a finding; 0 when there is none, 1 when there is
// A missing or wrong operand gives exit code 1 and a line saying so.
[[noreturn]] void run_store_command(Machine& machine, const HostCommandLine& command_line);

}  // namespace tl
