#include "dos/keys.h"

#include <array>
#include <optional>

namespace tl {

namespace {

// Scan codes of the US keyboard for the printable characters 0x20-0x7E.
constexpr std::array<std::uint8_t, 95> printable_scan_codes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// A key without a character and the scan codes of its forms (0 where the
// BIOS has none: Shift with a cursor key gives the plain key). F11 and F12
// came late and have codes of their own even without a shift key.
struct ExtendedKey {
  std::uint8_t scan, plain, shift, ctrl, alt;
};

constexpr std::array<ExtendedKey, 10> cursor_keys = {{
    {scan::Home, scan::Home, 0, scan::CtrlHome, 0x97},
    {scan::Up, scan::Up, 0, scan::CtrlUp, 0x98},
    {scan::PgUp, scan::PgUp, 0, scan::CtrlPgUp, 0x99},
    {scan::Left, scan::Left, 0, scan::CtrlLeft, 0x9B},
    {scan::Right, scan::Right, 0, scan::CtrlRight, 0x9D},
    {scan::End, scan::End, 0, scan::CtrlEnd, 0x9F},
    {scan::Down, scan::Down, 0, scan::CtrlDown, 0xA0},
    {scan::PgDn, scan::PgDn, 0, scan::CtrlPgDn, 0xA1},
    {scan::Ins, scan::Ins, 0, 0x92, 0xA2},
    {scan::Del, scan::Del, 0, 0x93, 0xA3},
}};

// F1-F10 with Shift, Ctrl and Alt: three runs of ten from these.
constexpr std::uint8_t shift_f1 = 0x54;
constexpr std::uint8_t ctrl_f1 = 0x5E;
constexpr std::uint8_t alt_f1 = 0x68;
constexpr ExtendedKey f11 = {scan::F11, 0x85, 0x87, 0x89, 0x8B};
constexpr ExtendedKey f12 = {scan::F12, 0x86, 0x88, 0x8A, 0x8C};
// Alt with the digit row, 1 to =.
constexpr std::uint8_t alt_one = 0x78;

std::optional<ExtendedKey> extended_key(std::uint8_t code) {
  if (code >= scan::F1 && code <= scan::F10) {
    const int offset = code - scan::F1;
    return ExtendedKey{code, code, static_cast<std::uint8_t>(shift_f1 + offset),
                       static_cast<std::uint8_t>(ctrl_f1 + offset), static_cast<std::uint8_t>(alt_f1 + offset)};
  }
  if (code == scan::F11) return f11;
  if (code == scan::F12) return f12;
  for (const ExtendedKey& key : cursor_keys)
    if (key.scan == code) return key;
  return std::nullopt;
}

struct ControlKey {
  std::uint8_t scan, character;
};
constexpr std::array<ControlKey, 4> control_keys = {
    {{scan::Esc, 0x1B}, {scan::Backspace, 0x08}, {scan::Tab, 0x09}, {scan::Enter, 0x0D}}};

}  // namespace

KeyCode extended_key_code(std::uint8_t scan_code, int shift_keys) {
  const auto key = extended_key(scan_code);
  if (!key) return 0;
  std::uint8_t form = key->plain;
  if ((shift_keys & ctrl_held) && key->ctrl)
    form = key->ctrl;
  else if ((shift_keys & alt_held) && key->alt)
    form = key->alt;
  else if ((shift_keys & shift_held) && key->shift)
    form = key->shift;
  return make_key(form, 0);
}

bool is_shift_or_lock_key(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::Ctrl:
    case scan::LeftShift:
    case scan::RightShift:
    case scan::Alt:
    case scan::CapsLock:
    case scan::NumLock:
    case scan::ScrollLock: return true;
    default: return false;
  }
}

KeyCode alt_key_code(std::uint8_t scan_code) {
  if (scan_code >= scan::One && scan_code <= scan::Equals)
    return make_key(static_cast<std::uint8_t>(scan_code - scan::One + alt_one), 0);
  return make_key(scan_code, 0);
}

std::uint8_t control_key_character(std::uint8_t scan_code) {
  for (const ControlKey& key : control_keys)
    if (key.scan == scan_code) return key.character;
  return 0;
}

KeyCode key_for_character(std::uint8_t character) {
  if (character < 0x20 || character > 0x7E) return 0;
  return make_key(printable_scan_codes[character - 0x20], character);
}

}  // namespace tl
