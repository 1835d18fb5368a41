#pragma once
// The help display that the help hot key calls up over the screen that
// reads keys.

#include "help/help_settings.h"
#include "platform/window_kit.h"

namespace tl {

// The routine of the help hot key.
void show_help(WindowKit& kit, const HelpSettings& help);

}  // namespace tl
