#include "host/shared/keystroke.h"

#include "host/shared/code_page_437.h"

namespace tl {

std::optional<KeyCode> keystroke_code(const Keystroke& stroke) {
  const std::uint8_t code = stroke.scan_code;
  const int keys = stroke.shift_keys;
  if (code != 0 && is_shift_or_lock_key(code)) return std::nullopt;
  // Ctrl with Alt is AltGr on many layouts: the character it gives counts.
  const bool alt_alone = (keys & alt_held) && !(keys & ctrl_held);
  if (code != 0 && (stroke.character == 0 || alt_alone)) {
    if (const KeyCode key = extended_key_code(code, keys)) return key;
    if (alt_alone && code <= scan::Space) return alt_key_code(code);
    if ((keys & ctrl_held) && code == scan::Two) return key::CtrlTwo;
  }
  char32_t character = stroke.character;
  if (character == 0 && !(keys & (ctrl_held | alt_held))) character = control_key_character(code);
  if (character == 0) return std::nullopt;

  std::uint8_t byte = 0;
  if (character < 0x80) {
    byte = static_cast<std::uint8_t>(character);
  } else if (const auto glyph_byte = cp437_byte(character)) {
    byte = *glyph_byte;
  } else {
    return std::nullopt;
  }
  if (byte == '\t' && (keys & shift_held)) return key::ShiftTab;
  if (code != 0) return make_key(code, byte);
  if (const KeyCode key = key_for_character(byte)) return key;
  return make_key(0, byte);
}

}  // namespace tl
