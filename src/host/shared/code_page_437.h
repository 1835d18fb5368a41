#pragma once
// Code page 437, the PC's character set, as Unicode: every byte has a glyph,
// so no byte drawn on the screen can act as a terminal control.

#include <cstdint>
#include <optional>
#include <string>

namespace tl {

// The glyph of a byte (0x00 is drawn as a blank).
char32_t cp437_glyph(std::uint8_t byte);
// The byte whose glyph is `glyph`, if code page 437 has one.
std::optional<std::uint8_t> cp437_byte(char32_t glyph);
void append_utf8(std::string& out, char32_t glyph);

}  // namespace tl
