#pragma once
// The video attribute byte of a cell, and the sixteen named colours of the
// colour text modes it is made of.

#include <cstdint>

namespace tl {

// Bits 0-2 the foreground colour, bit 3 its intensity, bits 4-6 the
// background colour, bit 7 blink. Attributes are written exactly as given.
using TextAttr = std::uint8_t;

inline constexpr TextAttr foreground_bits = 0x07;
inline constexpr TextAttr intensity_bit = 0x08;
inline constexpr TextAttr background_bits = 0x70;
inline constexpr TextAttr blink_bit = 0x80;

enum class Colour : std::uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

// The attribute of a foreground on a background. The background is one of
// the first eight colours; a brighter one sets the blink bit, as it does
// on the adapter.
constexpr TextAttr attr(Colour foreground, Colour background = Colour::Black) {
  return static_cast<TextAttr>(static_cast<unsigned>(foreground) | (static_cast<unsigned>(background) << 4));
}

}  // namespace tl
