#pragma once
// Signals on a POSIX host. Every signal whose default action ends the
// process first gives the terminal back as it was found (its mode, the
// cursor shown, mouse reporting off, the colours reset) and, when the program had drawn a screen, leaves it as the
// end of a run does: cleared, the cursor at the top; then it ends the
// process as it would have ended. SIGPIPE and SIGXFSZ are ignored, so that
// the write fails and the program ends through its own path. SIGTSTP gives
// the terminal back in the same way and stops; after SIGCONT, and after a
// resize (SIGWINCH), the key loop takes the terminal again and redraws.
// A signal the program was started with ignored (nohup, a background job)
// stays ignored.

#include <termios.h>

namespace tl::give_back {

// Installs the handlers. `terminal` is the controlling terminal, -1 when
// there is none (then SIGPIPE and SIGXFSZ are ignored and nothing else is
// handled); `original` is its mode as found.
void install(int terminal, const termios& original);
// The terminal is closed: the handlers leave it alone from now on.
void forget_terminal();

// What the handlers have to give back.
void note_raw(bool raw);             // the terminal is in raw mode
void note_touched();                 // colours, cursor or mouse reporting were sent
void note_screen_drawn(bool drawn);  // cells were drawn since the terminal was last cleared

// What happened that the key loop must act on.
enum Event : unsigned { resized = 1, continued = 2 };
// Readable whenever an event is waiting, so that a wait for a key can wait
// for both at once.
int wake_descriptor();
// The events since the last call, and the wake descriptor drained.
unsigned take_events();

}  // namespace tl::give_back
