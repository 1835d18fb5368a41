#pragma once
// The keyboard and mouse of a terminal: raw bytes from the controlling
// terminal, decoded into BIOS keys, and xterm's SGR mouse reports.

#include <functional>

#include "host/posix/terminal_key_decoder.h"
#include "host/shared/queued_keyboard.h"
#include "host/posix/terminal_output.h"
#include "host/posix/screen.h"

namespace tl {

class TerminalKeyboard : public QueuedKeyboard {
 public:
  // `descriptor` is the controlling terminal, or -1 when there is none; a
  // lone Esc is told from the start of a key's sequence after
  // `escape_delay_ms` without a further byte.
  TerminalKeyboard(TerminalScreen& screen, TerminalOutput& output, int descriptor,
                   int escape_delay_ms = default_escape_delay_ms)
      : QueuedKeyboard(screen),
        screen_(screen),
        output_(output),
        descriptor_(descriptor),
        escape_delay_ms_(escape_delay_ms) {}

  bool mouse_reset() override { return descriptor_ >= 0; }
  void set_mouse_reporting(bool on) override;

  bool mouse_reporting() const { return reporting_; }
  // Turns mouse reporting on again, if it was on, after the terminal was
  // given back for a stop.
  void resume_mouse_reporting();
  // While it waits for a key the keyboard also waits on `descriptor`
  // (-1: none), and calls `on_wake` whenever that is readable, and before
  // each wait: a signal that needs the terminal taken again or the screen
  // redrawn is acted on at once.
  void watch_wake_descriptor(int descriptor, std::function<void()> on_wake) {
    wake_descriptor_ = descriptor;
    on_wake_ = std::move(on_wake);
  }

 private:
  // Reads what the terminal sent; Wait::ForInput blocks until something
  // decodes.
  void take_host_input(Wait wait) override;
  void queue_input(const TerminalInput& input);

  TerminalScreen& screen_;
  TerminalOutput& output_;
  int descriptor_;
  int escape_delay_ms_;
  int wake_descriptor_ = -1;
  std::function<void()> on_wake_;
  KeyDecoder decoder_;
  bool reporting_ = false;
};

}  // namespace tl
