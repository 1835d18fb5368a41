#pragma once
// A keyboard whose host hands over its input in bursts, as a terminal's
// bytes or the Windows console's events come: the keys wait in a queue, the
// mouse counts from where the program put it, and the screen is shown
// before every wait for input.

#include "dos/keyboard.h"
#include "host/shared/relative_mouse.h"
#include "dos/screen.h"

namespace tl {

class QueuedKeyboard : public Keyboard {
 public:
  explicit QueuedKeyboard(Screen& screen) : screen_(screen) {}

  bool key_waiting() override;
  KeyCode read_key() override;
  void flush() override;
  void wait_for_input() override;
  void set_mouse_position(int row, int column) override { mouse_.set_position(row, column); }
  MouseStatus mouse_status() override;

 protected:
  enum class Wait { No, ForInput };
  // Takes in what the host has sent; Wait::ForInput blocks until a key is
  // queued or the mouse has moved or a button was released.
  virtual void take_host_input(Wait wait) = 0;
  // A key is queued, or the mouse has moved or a button was released.
  bool input_pending() const { return !keys_.empty() || mouse_.changed(); }
  void queue_key(KeyCode key) { keys_.push(key); }
  RelativeMouse& mouse() { return mouse_; }

 private:
  Screen& screen_;
  KeyQueue keys_;
  RelativeMouse mouse_;
};

}  // namespace tl
