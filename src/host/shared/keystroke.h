#pragma once
// What the BIOS keyboard handler makes of a key press: the key's scan code,
// the character the keyboard layout gives it and the shift keys held become
// the key code that INT 16h hands the program. A host that reports scan
// codes (the Windows console) goes through `keystroke_code`; one that only
// names keys (a terminal's escape sequences) asks `extended_key_code`
// (dos/keys.h) for the keys that give no character.

#include <cstdint>
#include <optional>

#include "dos/keys.h"

namespace tl {

struct Keystroke {
  std::uint8_t scan_code = 0;  // 0 when the host gives none
  char32_t character = 0;      // as Unicode; 0 for a key without one
  int shift_keys = 0;          // ShiftKeys bits
};

// The key code of a key press, or none for a press the BIOS gives no key
// for (a shift key alone, a character code page 437 lacks).
std::optional<KeyCode> keystroke_code(const Keystroke& stroke);

}  // namespace tl
