// libFuzzer target: arbitrary help files and key sequences through the help
// display on the virtual machine.

#include <cstdio>
#include <cstdlib>

#include "help/help_fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!tl::fuzz::run_help_fuzz_case(data, size)) {
    std::fprintf(stderr, "help left the screen underneath changed\n");
    std::abort();
  }
  return 0;
}
