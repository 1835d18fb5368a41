#include "host/posix/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "dos/dos_services.h"

namespace tl {

// The terminal reports the pointer in its own rows; on a terminal one row
// short its top row may show the screen's second.
void TerminalKeyboard::queue_input(const TerminalInput& input) {
  const int row = input.row + screen_.first_row();
  switch (input.kind) {
    case TerminalInput::Kind::Key: queue_key(input.key); break;
    case TerminalInput::Kind::Release: mouse().button_released(input.button, row, input.column); break;
    case TerminalInput::Kind::Pointer: mouse().pointer_at(row, input.column); break;
  }
}

void TerminalKeyboard::take_host_input(Wait wait) {
  if (descriptor_ < 0) {
    if (wait == Wait::ForInput) throw ProgramExit{exit_code_surroundings, "tl: no terminal to read keys from"};
    return;
  }
  for (;;) {
    if (on_wake_) on_wake_();
    while (auto input = decoder_.next(false)) queue_input(*input);
    // A sequence begun waits a moment for its end; otherwise the wait is
    // endless only when nothing has come yet and the caller waits.
    const int timeout = decoder_.incomplete() ? escape_delay_ms_
                                              : (wait == Wait::ForInput && !input_pending() ? -1 : 0);
    pollfd poll_fds[2] = {{descriptor_, POLLIN, 0}, {wake_descriptor_, POLLIN, 0}};
    const int ready = ::poll(poll_fds, wake_descriptor_ >= 0 ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno != EINTR) throw ProgramExit{exit_code_surroundings, "tl: the terminal cannot be read"};
      continue;
    }
    if (ready > 0 && poll_fds[0].revents == 0) continue;  // only the wake: attended to above
    if (ready == 0) {
      if (!decoder_.incomplete()) return;
      while (auto input = decoder_.next(true)) queue_input(*input);  // a lone Esc, or a sequence cut short
      continue;
    }
    char bytes[256];
    const ssize_t count = ::read(descriptor_, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) throw ProgramExit{exit_code_surroundings, "tl: the terminal went away"};
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
  }
}

void TerminalKeyboard::resume_mouse_reporting() {
  if (!reporting_) return;
  reporting_ = false;
  set_mouse_reporting(true);
}

void TerminalKeyboard::set_mouse_reporting(bool on) {
  if (descriptor_ < 0 || on == reporting_) return;
  // Any-motion tracking with SGR coordinates.
  output_.append(on ? "\x1b[?1003h\x1b[?1006h" : "\x1b[?1006l\x1b[?1003l");
  output_.flush();
  reporting_ = on;
}

}  // namespace tl
