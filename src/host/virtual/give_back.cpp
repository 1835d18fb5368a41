// The give-back of the virtual machine: it took nothing from a host, so it
// notes the call and whether the run ended with a fault's message, for a
// test to see that the entry gives the host back once.

#include "host/virtual/machine.h"

namespace tl {

void VirtualMachine::finish(bool fault) {
  ++finishes;
  finished_with_fault = fault;
}

}  // namespace tl
