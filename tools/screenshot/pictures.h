#pragma once
// The screens of the pictures in docs/screens, each drawn on the virtual
// machine over a fixed PATH.CFG, environment and memory image.

#include <functional>
#include <string>
#include <vector>

#include "host/virtual/machine.h"

namespace tl {

struct Picture {
  const char* file;
  const char* argument;
  std::function<void(VirtualMachine&)> script;
};

const std::vector<Picture>& pictures();

// The machine after the picture's run, with the help file given. A screen
// still waiting for a key shows its cursor (`script_ran_out`); after a run
// that ended, the cursor is the shell's.
void draw_picture(VirtualMachine& vm, const Picture& picture, const std::string& help_file);

}  // namespace tl
