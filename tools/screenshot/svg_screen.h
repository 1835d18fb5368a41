#pragma once
// A DOS text screen as an SVG picture: 80 x 25 cells, each its code page 437
// glyph in a monospace font over its background, in the sixteen colours of
// the PC's colour text mode.

#include <array>
#include <cstdint>
#include <string>

#include "dos/screen.h"

namespace tl {

// The picture of every cell and, with `cursor` and unless it is hidden or
// was never placed, the hardware cursor. Cells the program never drew, or that the console
// cleared, show the terminal's usual default: light grey on black. The blink
// bit blinks the glyph, as a terminal shows it, over the background of bits
// 4-6.
std::string screen_svg(const Screen& screen, bool cursor);

// How the picture draws a cell: its colours, and whether it has a glyph.
struct CellColours {
  int foreground;
  int background;
  bool blink;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};
CellColours cell_colours(const Cell& cell);
bool blank_glyph(std::uint8_t character);
// The red, green and blue of a DOS colour, 0 to 255 each.
std::array<int, 3> dos_colour_rgb(int colour);

// The picture's cells: a cell is `svg_cell_width` x `svg_cell_height` pixels.
inline constexpr int svg_cell_width = 10;
inline constexpr int svg_cell_height = 20;

}  // namespace tl
