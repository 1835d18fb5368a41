#pragma once
// The help display that the help hot key calls up over the screen that
// reads keys: the current help category from the help file, page by page,
// with its cross-references.

#include "help/help_settings.h"
#include "kit/window_kit.h"

namespace tl {

// The routine of the help hot key. Afterwards the screen is as it was: the
// help window is closed, and the hot keys, the mouse mode, the cursor, the
// key queue (empty) and the current help category are those of before.
void show_help(WindowKit& kit, const HelpSettings& help);

}  // namespace tl
