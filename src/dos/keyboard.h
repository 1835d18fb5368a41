#pragma once
// The BIOS keyboard service, the console's raw key read and the mouse driver.

#include <cstdint>

#include "dos/keys.h"

namespace tl {

struct MouseStatus {
  int row = 12;
  int column = 40;
  int left_releases = 0;   // releases of the left button since the last status
  int right_releases = 0;  // releases of the right button since the last status
  // Where the pointer was at the last release of the left button, as the
  // driver's button release data gives it; -1 when the host cannot tell.
  int left_release_row = -1;
  int left_release_column = -1;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // A key is in the keyboard buffer.
  virtual bool key_waiting() = 0;
  // Takes the next key from the buffer, waiting for one.
  virtual KeyCode read_key() = 0;
  // Empties the keyboard buffer.
  virtual void flush() = 0;
  // Waits until a key is in the buffer or the mouse has moved or a button
  // was released.
  virtual void wait_for_input() = 0;

  // The mouse driver. `mouse_reset` tells whether a mouse is there.
  virtual bool mouse_reset() = 0;
  virtual void set_mouse_position(int row, int column) = 0;
  virtual MouseStatus mouse_status() = 0;
  // A screen that uses the mouse runs while this is on.
  virtual void set_mouse_reporting(bool on) = 0;

  // The console's key read without echo (DOS function 07h): a plain key
  // gives its character, an extended key 0 and, at the next read, its scan
  // code.
  int read_raw();

 private:
  int pending_scan_ = -1;
};

}  // namespace tl
