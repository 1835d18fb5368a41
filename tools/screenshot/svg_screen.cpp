#include "svg_screen.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "host/shared/code_page_437.h"

namespace tl {

namespace {

// The colour text mode's palette, indexed by the DOS colour number (brown is
// the CGA's dark yellow with its green halved).
constexpr std::array<const char*, 16> dos_colours = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// A cell is 10 x 20 pixels. At 17.2 px, a box-drawing glyph of the usual
// monospace fonts spans the cell's height, so frames join up. Each glyph is
// a text element of its own, centred in its cell: a renderer that lays out
// a run of glyphs by the font's own advance (10.35 px at this size, in
// rsvg-convert) and ignores a position for each glyph would otherwise push
// the glyphs of a long run out of their cells.
constexpr int cell_width = svg_cell_width;
constexpr int cell_height = svg_cell_height;
constexpr int baseline = 15;  // from the cell's top

using Colours = CellColours;

Colours colours_of(const Cell& cell) { return cell_colours(cell); }

void append_escaped(std::string& out, char32_t glyph) {
  switch (glyph) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    default: append_utf8(out, glyph);
  }
}

std::string number(int value) { return std::to_string(value); }

// The backgrounds of a row, one rectangle for each run of one colour that is
// not black (the picture's own background).
void append_backgrounds(std::string& out, const Screen& screen, int row) {
  int column = 0;
  while (column < Screen::columns) {
    const int background = colours_of(screen.cell(row, column)).background;
    int end = column + 1;
    while (end < Screen::columns && colours_of(screen.cell(row, end)).background == background) ++end;
    if (background != 0)
      out += "<rect x=\"" + number(column * cell_width) + "\" y=\"" + number(row * cell_height) + "\" width=\"" +
             number((end - column) * cell_width) + "\" height=\"" + number(cell_height) + "\" fill=\"" +
             dos_colours[static_cast<std::size_t>(background)] + "\"/>\n";
    column = end;
  }
}

bool blank(std::uint8_t character) { return blank_glyph(character); }

// The glyphs of a row: for each run of one foreground (and blink) between
// blanks a group that gives the colour, and in it a text element for each
// glyph, at its cell.
void append_glyphs(std::string& out, const Screen& screen, int row) {
  int column = 0;
  while (column < Screen::columns) {
    if (blank(screen.cell(row, column).character)) {
      ++column;
      continue;
    }
    const Colours colours = colours_of(screen.cell(row, column));
    int end = column + 1;
    while (end < Screen::columns && !blank(screen.cell(row, end).character) &&
           colours_of(screen.cell(row, end)).foreground == colours.foreground &&
           colours_of(screen.cell(row, end)).blink == colours.blink)
      ++end;
    out += "<g fill=\"" + std::string(dos_colours[static_cast<std::size_t>(colours.foreground)]) + "\"";
    if (colours.blink) out += " class=\"blink\"";
    out += '>';
    const std::string y = number(row * cell_height + baseline);
    for (int i = column; i < end; ++i) {
      out += "<text x=\"" + number(i * cell_width + cell_width / 2) + "\" y=\"" + y + "\">";
      append_escaped(out, cp437_glyph(screen.cell(row, i).character));
      out += "</text>";
    }
    out += "</g>\n";
    column = end;
  }
}

// The cursor as a text-mode cursor looks: two scan lines at the cell's
// foot, or the whole cell for the block cursor, in the cell's foreground.
void append_cursor(std::string& out, const Screen& screen) {
  if (screen.cursor_moves() == 0 || screen.cursor_shape() == CursorShape::Hidden) return;
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  if (!Screen::inside(row, column)) return;
  const bool block = screen.cursor_shape() == CursorShape::Block;
  const int height = block ? cell_height : 3;
  out += "<rect x=\"" + number(column * cell_width) + "\" y=\"" + number(row * cell_height + cell_height - height) +
         "\" width=\"" + number(cell_width) + "\" height=\"" + number(height) + "\" fill=\"" +
         dos_colours[static_cast<std::size_t>(colours_of(screen.cell(row, column)).foreground)] + "\"/>\n";
}

}  // namespace

CellColours cell_colours(const Cell& cell) {
  switch (cell.tone) {
    case Tone::Host:
    case Tone::Default: return {7, 0, false};
    case Tone::ConsoleForeground: return {cell.attr & 0x0F, 0, (cell.attr & 0x80) != 0};
    case Tone::Attribute: break;
  }
  return {cell.attr & 0x0F, (cell.attr >> 4) & 0x07, (cell.attr & 0x80) != 0};
}

bool blank_glyph(std::uint8_t character) { return character == ' ' || character == 0x00 || character == 0xFF; }

std::array<int, 3> dos_colour_rgb(int colour) {
  const std::string_view hex = dos_colours[static_cast<std::size_t>(colour & 0x0F)];
  std::array<int, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) rgb[i] = std::stoi(std::string(hex.substr(1 + 2 * i, 2)), nullptr, 16);
  return rgb;
}

std::string screen_svg(const Screen& screen, bool cursor) {
  const std::string width = number(Screen::columns * cell_width);
  const std::string height = number(Screen::rows * cell_height);
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
         width + " " + height + "\">\n";
  out +=
      "<style>text{font-family:'DejaVu Sans Mono',Consolas,Menlo,'Liberation Mono',monospace;"
      "font-size:17.2px;text-anchor:middle}"
      ".blink{animation:blink 1.07s step-end infinite}@keyframes blink{50%{visibility:hidden}}</style>\n";
  out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + dos_colours[0] + "\"/>\n";
  for (int row = 0; row < Screen::rows; ++row) append_backgrounds(out, screen, row);
  for (int row = 0; row < Screen::rows; ++row) append_glyphs(out, screen, row);
  if (cursor) append_cursor(out, screen);
  out += "</svg>\n";
  return out;
}

}  // namespace tl
