#include "dos/screen.h"

#include <algorithm>

namespace tl {

Cell Screen::cell(int row, int column) const {
  if (!inside(row, column)) return Cell{};
  return cells_[row * columns + column];
}

void Screen::put(int row, int column, std::uint8_t character, TextAttr attr) {
  put_cell(row, column, Cell{character, attr, Tone::Attribute});
}

void Screen::put_cell(int row, int column, const Cell& cell) {
  if (!inside(row, column)) return;
  cells_[row * columns + column] = cell;
  if (cell.tone == Tone::Attribute) drawn_on_ = true;
}

void Screen::fill(int top, int left, int bottom, int right, std::uint8_t character, TextAttr attr) {
  for (int row = std::max(top, 0); row <= std::min(bottom, rows - 1); ++row)
    for (int column = std::max(left, 0); column <= std::min(right, columns - 1); ++column)
      put(row, column, character, attr);
}

void Screen::scroll_up(int top, int left, int bottom, int right, int lines, TextAttr fill_attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows - 1);
  right = std::min(right, columns - 1);
  if (top > bottom || left > right || lines <= 0) return;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const int from = row + lines;
      put_cell(row, column, from <= bottom ? cell(from, column) : Cell{' ', fill_attr, Tone::Attribute});
    }
  }
}

void Screen::fill_all(const Cell& cell) { cells_.fill(cell); }

void Screen::set_cursor(int row, int column) {
  cursor_row_ = std::clamp(row, 0, rows - 1);
  cursor_column_ = std::clamp(column, 0, columns - 1);
  ++cursor_moves_;
}

}  // namespace tl
