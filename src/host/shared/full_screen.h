#pragma once
// The test a full-screen command makes of a real host's screen before it
// takes it: the screen is there, and no smaller than 80 x 25 cells.

#include <string_view>

#include "dos/dos_services.h"

namespace tl {

struct HostScreen {
  std::string_view name;        // what the user has: "terminal", "console"
  std::string_view sized_name;  // what has the size: "terminal", "console window"
  bool present = false;
  int rows = 0;  // 0 when the host cannot tell: it passes
  int columns = 0;
};

// Ends the program through `dos` with the message and exit code 2 when the
// screen is missing or smaller than 80 x 25 cells.
void require_full_host_screen(DosServices& dos, const HostScreen& screen);

}  // namespace tl
