#pragma once
// The environment size report: where the root command processor keeps its
// environment, how large it is and how full, with a bar of 50 cells.

#include <string>

#include "kit/window_kit.h"

namespace tl {

// Draws the report and ends the run with exit code 0, leaving it on screen.
[[noreturn]] void show_size_report(WindowKit& kit);

}  // namespace tl
