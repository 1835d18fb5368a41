#pragma once
// A DOS text screen as an SVG picture: 80 x 25 cells, each its code page 437
// glyph in a monospace font over its background, in the sixteen colours of
// the PC's colour text mode.

#include <string>

#include "dos/screen.h"

namespace tl {

// The picture of every cell and, with `cursor` and unless it is hidden or
// was never placed, the hardware cursor. Cells the program never drew, or that the console
// cleared, show the terminal's usual default: light grey on black. The blink
// bit blinks the glyph, as a terminal shows it, over the background of bits
// 4-6.
std::string screen_svg(const Screen& screen, bool cursor);

}  // namespace tl
