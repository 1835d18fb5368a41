#pragma once
// What the BIOS keyboard handler makes of a key press: the key's scan code,
// the character the keyboard layout gives it and the shift keys held become
// the key code that INT 16h hands the program. A host that reports scan
// codes (the Windows console) goes through `keystroke_code`; one that only
// names keys (a terminal's escape sequences) asks `extended_key_code` for
// the keys that give no character.

#include <cstdint>
#include <optional>

#include "dos/keys.h"

namespace tl {

// The shift keys held, as bits; the values are xterm's modifier code less 1.
enum ShiftKeys : int { shift_held = 1, alt_held = 2, ctrl_held = 4 };

// Scan codes of the keys that give no character.
namespace scan {
inline constexpr std::uint8_t F1 = 0x3B;  // F2-F10 follow: 0x3C-0x44
inline constexpr std::uint8_t F11 = 0x57;
inline constexpr std::uint8_t F12 = 0x58;
inline constexpr std::uint8_t Home = 0x47;
inline constexpr std::uint8_t Up = 0x48;
inline constexpr std::uint8_t PgUp = 0x49;
inline constexpr std::uint8_t Left = 0x4B;
inline constexpr std::uint8_t Right = 0x4D;
inline constexpr std::uint8_t End = 0x4F;
inline constexpr std::uint8_t Down = 0x50;
inline constexpr std::uint8_t PgDn = 0x51;
inline constexpr std::uint8_t Ins = 0x52;
inline constexpr std::uint8_t Del = 0x53;
}  // namespace scan

// The scan code of function key Fn (1-12).
constexpr std::uint8_t function_key_scan(int n) {
  return n <= 10 ? static_cast<std::uint8_t>(scan::F1 + n - 1) : n == 11 ? scan::F11 : scan::F12;
}

// The key code of a key without a character (F1-F12, the cursor keys, Ins,
// Del) with the shift keys held: its Ctrl, Alt or Shift form where the BIOS
// has one, Ctrl before Alt before Shift, else the plain key. 0 for a scan
// code that is no such key.
KeyCode extended_key_code(std::uint8_t scan_code, int shift_keys);

struct Keystroke {
  std::uint8_t scan_code = 0;  // 0 when the host gives none
  char32_t character = 0;      // as Unicode; 0 for a key without one
  int shift_keys = 0;          // ShiftKeys bits
};

// The key code of a key press, or none for a press the BIOS gives no key
// for (a shift key alone, a character code page 437 lacks).
std::optional<KeyCode> keystroke_code(const Keystroke& stroke);

}  // namespace tl
