#pragma once
// The keys every screen speaks of: BIOS key codes and the scan codes they
// are made of, and what the BIOS keyboard handler makes of a key press with
// the shift keys held.

#include <cstdint>
#include <deque>
#include <optional>

namespace tl {

// A key as the BIOS keyboard service gives it: scan code in the high byte,
// character in the low byte.
using KeyCode = std::uint16_t;

constexpr std::uint8_t key_character(KeyCode key) { return static_cast<std::uint8_t>(key & 0xFF); }
constexpr std::uint8_t key_scan(KeyCode key) { return static_cast<std::uint8_t>(key >> 8); }
constexpr KeyCode make_key(std::uint8_t scan, std::uint8_t character) {
  return static_cast<KeyCode>((scan << 8) | character);
}

// Scan codes of the US keyboard's keys, as the keyboard sends them.
namespace scan {
inline constexpr std::uint8_t Esc = 0x01;
inline constexpr std::uint8_t One = 0x02;  // the digit row, 1 to =, runs on to 0x0D
inline constexpr std::uint8_t Two = 0x03;
inline constexpr std::uint8_t Six = 0x07;
inline constexpr std::uint8_t Minus = 0x0C;
inline constexpr std::uint8_t Equals = 0x0D;
inline constexpr std::uint8_t Backspace = 0x0E;
inline constexpr std::uint8_t Tab = 0x0F;
inline constexpr std::uint8_t R = 0x13;
inline constexpr std::uint8_t T = 0x14;
inline constexpr std::uint8_t Y = 0x15;
inline constexpr std::uint8_t U = 0x16;
inline constexpr std::uint8_t RightBracket = 0x1B;
inline constexpr std::uint8_t Enter = 0x1C;
inline constexpr std::uint8_t Ctrl = 0x1D;
inline constexpr std::uint8_t LeftShift = 0x2A;
inline constexpr std::uint8_t Backslash = 0x2B;
inline constexpr std::uint8_t RightShift = 0x36;
inline constexpr std::uint8_t Alt = 0x38;
inline constexpr std::uint8_t Space = 0x39;  // the last key of the main block
inline constexpr std::uint8_t CapsLock = 0x3A;
inline constexpr std::uint8_t F1 = 0x3B;  // F2-F10 follow: 0x3C-0x44
inline constexpr std::uint8_t F2 = 0x3C;
inline constexpr std::uint8_t F10 = 0x44;
inline constexpr std::uint8_t NumLock = 0x45;
inline constexpr std::uint8_t ScrollLock = 0x46;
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
inline constexpr std::uint8_t F11 = 0x57;
inline constexpr std::uint8_t F12 = 0x58;
// The codes the BIOS gives a cursor key with Ctrl held.
inline constexpr std::uint8_t CtrlLeft = 0x73;
inline constexpr std::uint8_t CtrlRight = 0x74;
inline constexpr std::uint8_t CtrlEnd = 0x75;
inline constexpr std::uint8_t CtrlPgDn = 0x76;
inline constexpr std::uint8_t CtrlHome = 0x77;
inline constexpr std::uint8_t CtrlPgUp = 0x84;
inline constexpr std::uint8_t CtrlUp = 0x8D;
inline constexpr std::uint8_t CtrlDown = 0x91;
}  // namespace scan

// The key codes the screens know by name.
namespace key {
inline constexpr KeyCode F1 = make_key(scan::F1, 0);
inline constexpr KeyCode F2 = make_key(scan::F2, 0);
inline constexpr KeyCode F10 = make_key(scan::F10, 0);
inline constexpr KeyCode Esc = make_key(scan::Esc, 0x1B);
inline constexpr KeyCode Enter = make_key(scan::Enter, 0x0D);
inline constexpr KeyCode CtrlEnter = make_key(scan::Enter, 0x0A);
inline constexpr KeyCode Tab = make_key(scan::Tab, 0x09);
inline constexpr KeyCode ShiftTab = make_key(scan::Tab, 0);
inline constexpr KeyCode Backspace = make_key(scan::Backspace, 0x08);
inline constexpr KeyCode CtrlBackspace = make_key(scan::Backspace, 0x7F);
inline constexpr KeyCode Space = make_key(scan::Space, ' ');
inline constexpr KeyCode Up = make_key(scan::Up, 0);
inline constexpr KeyCode Down = make_key(scan::Down, 0);
inline constexpr KeyCode Left = make_key(scan::Left, 0);
inline constexpr KeyCode Right = make_key(scan::Right, 0);
inline constexpr KeyCode Home = make_key(scan::Home, 0);
inline constexpr KeyCode End = make_key(scan::End, 0);
inline constexpr KeyCode PgUp = make_key(scan::PgUp, 0);
inline constexpr KeyCode PgDn = make_key(scan::PgDn, 0);
inline constexpr KeyCode Ins = make_key(scan::Ins, 0);
inline constexpr KeyCode Del = make_key(scan::Del, 0);
inline constexpr KeyCode CtrlLeft = make_key(scan::CtrlLeft, 0);
inline constexpr KeyCode CtrlRight = make_key(scan::CtrlRight, 0);
inline constexpr KeyCode CtrlHome = make_key(scan::CtrlHome, 0);
inline constexpr KeyCode CtrlEnd = make_key(scan::CtrlEnd, 0);
inline constexpr KeyCode CtrlPgUp = make_key(scan::CtrlPgUp, 0);
inline constexpr KeyCode CtrlPgDn = make_key(scan::CtrlPgDn, 0);
inline constexpr KeyCode CtrlUp = make_key(scan::CtrlUp, 0);
inline constexpr KeyCode CtrlDown = make_key(scan::CtrlDown, 0);
inline constexpr KeyCode CtrlR = make_key(scan::R, 0x12);
inline constexpr KeyCode CtrlT = make_key(scan::T, 0x14);
inline constexpr KeyCode CtrlU = make_key(scan::U, 0x15);
inline constexpr KeyCode CtrlY = make_key(scan::Y, 0x19);
// The control characters that have no letter: Ctrl with 2 gives NUL, with
// \ ] 6 and - the bytes 1C to 1F.
inline constexpr KeyCode CtrlTwo = make_key(scan::Two, 0x00);
inline constexpr KeyCode CtrlBackslash = make_key(scan::Backslash, 0x1C);
inline constexpr KeyCode CtrlRightBracket = make_key(scan::RightBracket, 0x1D);
inline constexpr KeyCode CtrlSix = make_key(scan::Six, 0x1E);
inline constexpr KeyCode CtrlMinus = make_key(scan::Minus, 0x1F);
}  // namespace key

// The key a plain printable character (0x20-0x7E) gives on a US keyboard,
// with its scan code; 0 for a byte outside that range.
KeyCode key_for_character(std::uint8_t character);

// The shift keys held, as bits; the values are xterm's modifier code less 1.
enum ShiftKeys : int { shift_held = 1, alt_held = 2, ctrl_held = 4 };

// The scan code of function key Fn (1-12).
constexpr std::uint8_t function_key_scan(int n) {
  return n <= 10 ? static_cast<std::uint8_t>(scan::F1 + n - 1) : n == 11 ? scan::F11 : scan::F12;
}

// The key code of a key without a character (F1-F12, the cursor keys, Ins,
// Del) with the shift keys held: its Ctrl, Alt or Shift form where the BIOS
// has one, Ctrl before Alt before Shift, else the plain key. 0 for a scan
// code that is no such key.
KeyCode extended_key_code(std::uint8_t scan_code, int shift_keys);
// The shift keys themselves and the lock keys give no key code.
bool is_shift_or_lock_key(std::uint8_t scan_code);
// Alt with a key of the main block gives its scan code and no character;
// the digit row, 1 to =, has scan codes of its own for it.
KeyCode alt_key_code(std::uint8_t scan_code);
// The character of a key whose character a host may leave out (wine's
// console gives Esc none): Esc, Backspace, Tab, Enter; 0 for another.
std::uint8_t control_key_character(std::uint8_t scan_code);

// Keys in the order they came, taken from the front: the keyboard buffer of
// a host that hands over its input in bursts, and the kit's own queue of
// keys that go ahead of the keyboard.
class KeyQueue {
 public:
  void push(KeyCode key) { keys_.push_back(key); }
  std::optional<KeyCode> pop() {
    if (keys_.empty()) return std::nullopt;
    const KeyCode key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<KeyCode> keys_;
};

}  // namespace tl
