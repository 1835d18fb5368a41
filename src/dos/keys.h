#pragma once
// The vocabulary every screen speaks: BIOS key codes and video attribute bytes.

#include <cstdint>
#include <deque>
#include <optional>

namespace tl {

// A key as the BIOS keyboard service gives it: scan code in the high byte,
// character in the low byte.
using KeyCode = std::uint16_t;

// A video attribute byte: bits 0-2 foreground, bit 3 intensity, bits 4-6
// background, bit 7 blink.
using TextAttr = std::uint8_t;

constexpr std::uint8_t key_character(KeyCode key) { return static_cast<std::uint8_t>(key & 0xFF); }
constexpr std::uint8_t key_scan(KeyCode key) { return static_cast<std::uint8_t>(key >> 8); }
constexpr KeyCode make_key(std::uint8_t scan, std::uint8_t character) {
  return static_cast<KeyCode>((scan << 8) | character);
}

namespace key {
inline constexpr KeyCode F1 = 0x3B00;
inline constexpr KeyCode F2 = 0x3C00;
inline constexpr KeyCode F10 = 0x4400;
inline constexpr KeyCode Esc = 0x011B;
inline constexpr KeyCode Enter = 0x1C0D;
inline constexpr KeyCode CtrlEnter = 0x1C0A;
inline constexpr KeyCode Tab = 0x0F09;
inline constexpr KeyCode ShiftTab = 0x0F00;
inline constexpr KeyCode Backspace = 0x0E08;
inline constexpr KeyCode CtrlBackspace = 0x0E7F;
inline constexpr KeyCode Space = 0x3920;
inline constexpr KeyCode Up = 0x4800;
inline constexpr KeyCode Down = 0x5000;
inline constexpr KeyCode Left = 0x4B00;
inline constexpr KeyCode Right = 0x4D00;
inline constexpr KeyCode Home = 0x4700;
inline constexpr KeyCode End = 0x4F00;
inline constexpr KeyCode PgUp = 0x4900;
inline constexpr KeyCode PgDn = 0x5100;
inline constexpr KeyCode Ins = 0x5200;
inline constexpr KeyCode Del = 0x5300;
inline constexpr KeyCode CtrlLeft = 0x7300;
inline constexpr KeyCode CtrlRight = 0x7400;
inline constexpr KeyCode CtrlHome = 0x7700;
inline constexpr KeyCode CtrlEnd = 0x7500;
inline constexpr KeyCode CtrlPgUp = 0x8400;
inline constexpr KeyCode CtrlPgDn = 0x7600;
inline constexpr KeyCode CtrlUp = 0x8D00;
inline constexpr KeyCode CtrlDown = 0x9100;
inline constexpr KeyCode CtrlR = 0x1312;
inline constexpr KeyCode CtrlT = 0x1414;
inline constexpr KeyCode CtrlU = 0x1615;
inline constexpr KeyCode CtrlY = 0x1519;
}  // namespace key

// Keys in the order they came, taken from the front: the keyboard buffer of
// a host that hands over its input in bursts, and the kit's own queue of
// keys that go ahead of the keyboard.
class KeyQueue {
 public:
  void push(KeyCode key) { keys_.push_back(key); }
  std::optional<KeyCode> take() {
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

// The key a plain printable character (0x20-0x7E) gives on a US keyboard,
// with its scan code; 0 for a byte outside that range.
KeyCode key_for_character(std::uint8_t character);

}  // namespace tl
