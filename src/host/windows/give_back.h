#pragma once
// What the parts of the Windows console machine share: the console's
// handles, what the console was like when the program started, and the lock
// that keeps the Ctrl+C handler (which runs in a thread of its own) from
// giving the console back in the middle of a write, and everything else from
// writing after it did. Only the Windows files include this.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tl {

struct ConsoleHost {
  HANDLE input = INVALID_HANDLE_VALUE;   // CONIN$, whatever standard input is
  HANDLE output = INVALID_HANDLE_VALUE;  // CONOUT$, whatever standard output is
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  // The colours under the cursor at the start: the console's colours.
  WORD attributes = 0x07;

  bool present() const { return output != INVALID_HANDLE_VALUE && input != INVALID_HANDLE_VALUE; }
};

// Held while the console is written or its modes change. Once the console
// has been given back for good (`console_given_back`), nothing more may be
// written: `held()` is then false, and the writer skips its work.
class ConsoleLock {
 public:
  ConsoleLock();
  ~ConsoleLock();
  ConsoleLock(const ConsoleLock&) = delete;
  ConsoleLock& operator=(const ConsoleLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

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

// The visible window of the console's screen buffer, in buffer cells.
struct ConsoleWindow {
  int top = 0;
  int left = 0;
  int rows = 0;
  int columns = 0;
  int buffer_rows = 0;
  int buffer_columns = 0;
};
bool console_window(HANDLE output, ConsoleWindow& window);

// Code page 437 text as the UTF-16 glyphs the console shows, the control
// characters in `controls` kept as they are.
std::wstring console_glyphs(std::string_view text, std::string_view controls);

}  // namespace tl
