#include "host/virtual/screen.h"

#include "host/shared/code_page_437.h"

namespace tl {

std::string VirtualScreen::text(int row, int column, int length) const {
  std::string result;
  for (int i = 0; i < length && column + i < columns; ++i) result += static_cast<char>(character(row, column + i));
  return result;
}

std::string VirtualScreen::glyphs(int row, int column, int length) const {
  std::string result;
  for (int i = 0; i < length && column + i < columns; ++i) append_utf8(result, cp437_glyph(character(row, column + i)));
  return result;
}

std::vector<std::string> VirtualScreen::picture(int top, int left, int bottom, int right) const {
  std::vector<std::string> rows_shown;
  for (int row = top; row <= bottom; ++row) rows_shown.push_back(glyphs(row, left, right - left + 1));
  return rows_shown;
}

}  // namespace tl
