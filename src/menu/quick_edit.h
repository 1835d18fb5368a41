#pragma once
// The quick edit: the current PATH in one field of 150 characters.

#include "help/help_settings.h"
#include "kit/window_kit.h"

namespace tl {

// Edits the current PATH and hands the text to the batch file; ends the run.
[[noreturn]] void quick_edit_path(WindowKit& kit, HelpSettings& help);

}  // namespace tl
