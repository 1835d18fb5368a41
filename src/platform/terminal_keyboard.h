#pragma once
// The keyboard and mouse of a terminal: raw bytes from the controlling
// terminal, decoded into BIOS keys, and xterm's SGR mouse reports.

#include <deque>
#include <functional>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/terminal_output.h"
#include "platform/terminal_screen.h"

namespace tl {

class TerminalKeyboard : public Keyboard {
 public:
  // `descriptor` is the controlling terminal, or -1 when there is none; a
  // lone Esc is told from the start of a key's sequence after
  // `escape_delay_ms` without a further byte.
  TerminalKeyboard(TerminalScreen& screen, TerminalOutput& output, int descriptor,
                   int escape_delay_ms = default_escape_delay_ms)
      : screen_(screen), output_(output), descriptor_(descriptor), escape_delay_ms_(escape_delay_ms) {}

  bool key_waiting() override;
  KeyCode read_key() override;
  void flush() override;
  void wait_for_input() override;
  bool mouse_reset() override { return descriptor_ >= 0; }
  void set_mouse_position(int row, int column) override;
  MouseStatus mouse_status() override;
  void set_mouse_reporting(bool on) override;

  bool mouse_reporting() const { return reporting_; }
  // Turns mouse reporting on again, if it was on, after the terminal was
  // given back for a stop.
  void resume_mouse_reporting();
  // While it waits for a key the keyboard also waits on `descriptor`
  // (-1: none), and calls `attend` whenever that is readable, and before
  // each wait: a signal that needs the terminal taken again or the screen
  // redrawn is acted on at once.
  void attend_to(int descriptor, std::function<void()> attend) {
    wake_descriptor_ = descriptor;
    attend_ = std::move(attend);
  }

 private:
  // Reads what the terminal sent; `wait` blocks until something decodes.
  void pump(bool wait);
  void take(const TerminalInput& input);
  bool news() const { return !keys_.empty() || mouse_news_; }

  TerminalScreen& screen_;
  TerminalOutput& output_;
  int descriptor_;
  int escape_delay_ms_;
  int wake_descriptor_ = -1;
  std::function<void()> attend_;
  KeyDecoder decoder_;
  std::deque<KeyCode> keys_;
  bool reporting_ = false;

  // The mouse: a terminal cannot move the pointer, so the position the
  // program sets is where the pointer counts from.
  bool mouse_news_ = false;
  bool pointer_known_ = false;
  int pointer_row_ = 0;
  int pointer_column_ = 0;
  bool origin_known_ = false;
  int origin_row_ = 0;
  int origin_column_ = 0;
  int base_row_ = 12;
  int base_column_ = 40;
  int left_releases_ = 0;
  int right_releases_ = 0;
};

}  // namespace tl
