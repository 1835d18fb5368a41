#pragma once
// What the parts of the Windows console machine share: the console's
// handles and what the console was like when the program started, its
// visible window, its glyphs, and the lock that keeps the Ctrl+C handler
// (which runs in a thread of its own) from giving the console back in the
// middle of a write, and everything else from writing after it did. Only
// the Windows files include this.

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

// Made once, when the give-back is installed; from then on the console may
// be written until it is given up.
void prepare_console_lock();

// Held while the console is written or its modes change. Once the console
// has been given back for good (`give_up_console`), nothing more may be
// written: `may_write()` is then false, and the writer skips its work.
class ConsoleLock {
 public:
  ConsoleLock();
  ~ConsoleLock();
  ConsoleLock(const ConsoleLock&) = delete;
  ConsoleLock& operator=(const ConsoleLock&) = delete;
  // The lock is made and this one holds it.
  bool holds() const { return holds_; }
  bool may_write() const { return may_write_; }
  // The console is given back for good: no one writes it after this.
  void give_up_console();

 private:
  bool holds_;
  bool may_write_;
};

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
