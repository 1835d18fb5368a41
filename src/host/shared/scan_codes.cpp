#include "host/shared/scan_codes.h"

#include <array>

#include "host/shared/code_page_437.h"

namespace tl {

namespace {

// A key without a character and the scan codes of its forms (0 where the
// BIOS has none: Shift with a cursor key gives the plain key). F11 and F12
// came late and have codes of their own even without a shift key.
struct ExtendedKey {
  std::uint8_t scan, plain, shift, ctrl, alt;
};

constexpr std::array<ExtendedKey, 10> cursor_keys = {{
    {scan::Home, scan::Home, 0, 0x77, 0x97},
    {scan::Up, scan::Up, 0, 0x8D, 0x98},
    {scan::PgUp, scan::PgUp, 0, 0x84, 0x99},
    {scan::Left, scan::Left, 0, 0x73, 0x9B},
    {scan::Right, scan::Right, 0, 0x74, 0x9D},
    {scan::End, scan::End, 0, 0x75, 0x9F},
    {scan::Down, scan::Down, 0, 0x91, 0xA0},
    {scan::PgDn, scan::PgDn, 0, 0x76, 0xA1},
    {scan::Ins, scan::Ins, 0, 0x92, 0xA2},
    {scan::Del, scan::Del, 0, 0x93, 0xA3},
}};

std::optional<ExtendedKey> extended_key(std::uint8_t code) {
  if (code >= scan::F1 && code < scan::F1 + 10) {
    const int offset = code - scan::F1;
    return ExtendedKey{code, code, static_cast<std::uint8_t>(0x54 + offset), static_cast<std::uint8_t>(0x5E + offset),
                       static_cast<std::uint8_t>(0x68 + offset)};
  }
  if (code == scan::F11) return ExtendedKey{code, 0x85, 0x87, 0x89, 0x8B};
  if (code == scan::F12) return ExtendedKey{code, 0x86, 0x88, 0x8A, 0x8C};
  for (const ExtendedKey& key : cursor_keys)
    if (key.scan == code) return key;
  return std::nullopt;
}

// The shift keys themselves and the lock keys give no key code.
bool is_shift_key(std::uint8_t code) {
  return code == 0x1D || code == 0x2A || code == 0x36 || code == 0x38 || code == 0x3A || code == 0x45 ||
         code == 0x46;
}

// Alt with a key of the main block gives its scan code and no character;
// the digit row, 1 to =, has scan codes of its own for it.
KeyCode alt_key_code(std::uint8_t code) {
  if (code >= 0x02 && code <= 0x0D) return make_key(static_cast<std::uint8_t>(code - 0x02 + 0x78), 0);
  return make_key(code, 0);
}

// Keys whose character a host may leave out (wine's console gives Esc none).
struct ControlKey {
  std::uint8_t scan, character;
};
constexpr std::array<ControlKey, 4> control_keys = {{{0x01, 0x1B}, {0x0E, 0x08}, {0x0F, 0x09}, {0x1C, 0x0D}}};

constexpr std::uint8_t tab_scan = 0x0F;
constexpr std::uint8_t two_scan = 0x03;  // Ctrl+2 gives the NUL character
constexpr std::uint8_t last_main_block_scan = 0x39;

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

std::optional<KeyCode> keystroke_code(const Keystroke& stroke) {
  const std::uint8_t code = stroke.scan_code;
  const int keys = stroke.shift_keys;
  if (code != 0 && is_shift_key(code)) return std::nullopt;
  // Ctrl with Alt is AltGr on many layouts: the character it gives counts.
  const bool alt_alone = (keys & alt_held) && !(keys & ctrl_held);
  if (code != 0 && (stroke.character == 0 || alt_alone)) {
    if (const KeyCode key = extended_key_code(code, keys)) return key;
    if (alt_alone && code <= last_main_block_scan) return alt_key_code(code);
    if ((keys & ctrl_held) && code == two_scan) return make_key(two_scan, 0);
  }
  char32_t character = stroke.character;
  if (character == 0 && !(keys & (ctrl_held | alt_held)))
    for (const ControlKey& key : control_keys)
      if (key.scan == code) character = key.character;
  if (character == 0) return std::nullopt;

  std::uint8_t byte = 0;
  if (character < 0x80) {
    byte = static_cast<std::uint8_t>(character);
  } else if (const auto glyph_byte = cp437_byte(character)) {
    byte = *glyph_byte;
  } else {
    return std::nullopt;
  }
  if (byte == '\t' && (keys & shift_held)) return make_key(tab_scan, 0);
  if (code != 0) return make_key(code, byte);
  if (const KeyCode key = key_for_character(byte)) return key;
  return make_key(0, byte);
}

}  // namespace tl
