#include "dos/keyboard.h"

namespace tl {

int Keyboard::read_raw() {
  if (pending_scan_ >= 0) {
    const int scan = pending_scan_;
    pending_scan_ = -1;
    return scan;
  }
  const KeyCode key = read_key();
  if (key_character(key) != 0) return key_character(key);
  pending_scan_ = key_scan(key);
  return 0;
}

}  // namespace tl
