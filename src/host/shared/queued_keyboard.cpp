#include "host/shared/queued_keyboard.h"

namespace tl {

bool QueuedKeyboard::key_waiting() {
  take_host_input(Wait::No);
  return !keys_.empty();
}

KeyCode QueuedKeyboard::read_key() {
  while (keys_.empty()) {
    screen_.present();
    take_host_input(Wait::ForInput);
  }
  return *keys_.pop();
}

void QueuedKeyboard::flush() {
  take_host_input(Wait::No);
  keys_.clear();
}

void QueuedKeyboard::wait_for_input() {
  screen_.present();
  if (!input_pending()) take_host_input(Wait::ForInput);
}

MouseStatus QueuedKeyboard::mouse_status() {
  take_host_input(Wait::No);
  return mouse_.status();
}

}  // namespace tl
