#pragma once
// The information pages: fifteen pages over a fixed background.

#include "platform/window_kit.h"

namespace tl {

// Pages through the information until Esc; ends the run.
[[noreturn]] void run_info_pager(WindowKit& kit);

}  // namespace tl
