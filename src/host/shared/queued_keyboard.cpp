#include "host/shared/queued_keyboard.h"

namespace tl {

bool QueuedKeyboard::key_waiting() {
  pump(false);
  return !keys_.empty();
}

KeyCode QueuedKeyboard::read_key() {
  while (keys_.empty()) {
    screen_.present();
    pump(true);
  }
  return *keys_.take();
}

void QueuedKeyboard::flush() {
  pump(false);
  keys_.clear();
}

void QueuedKeyboard::wait_for_input() {
  screen_.present();
  if (!news()) pump(true);
}

MouseStatus QueuedKeyboard::mouse_status() {
  pump(false);
  return mouse_.status();
}

}  // namespace tl
