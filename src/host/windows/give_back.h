#pragma once
// Giving the console back as it was found, however the program ends (its
// own end, Ctrl+C, the console closing, a crash), and what that needs to
// know: whether a screen was drawn, which new files to remove. Only the
// Windows files include this.

#include "host/windows/console_handles.h"

namespace tl {

// The give-back (give_back.cpp). From `install_give_back` on, an end
// that is not the program's own (Ctrl+C, Ctrl+Break, the console closing,
// a crash, an abort) gives `host` back as it was found, once: a screen the
// program drew is blanked first, the new files beside the files being
// written are removed, and nothing is written after. `remove_give_back`
// ends that, before the console's handles close.
void install_give_back(const ConsoleHost& host);
void remove_give_back();
// The console's modes, cursor and attributes as `host` found them.
void restore_console(const ConsoleHost& host);
// Blanks the visible window in the console's colours, the cursor at its top
// left corner, as the end of a run leaves it.
void blank_console_window(const ConsoleHost& host);

// The program drew on the screen: an interrupt clears it before it ends.
void note_screen_drawn();
bool screen_was_drawn();

// Removes the new files that stand beside the files being written, for an
// interrupt that ends the program (files.cpp).
void remove_files_being_written();

}  // namespace tl
