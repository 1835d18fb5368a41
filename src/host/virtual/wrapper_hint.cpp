// The hint of the virtual machine: no shell reads its batch file but the
// test's own, so the hint is what the test sets.

#include "host/virtual/machine.h"

namespace tl {

std::string VirtualMachine::wrapper_hint() const { return hint; }

}  // namespace tl
