#pragma once
// Runs the whole program on a virtual machine.

#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "host/virtual/machine.h"

namespace tl::testing {

inline int run_tl(VirtualMachine& vm, const std::vector<std::string>& words) {
  return vm.run([&](Machine& machine) { run_trelvane(machine, words); });
}

}  // namespace tl::testing
