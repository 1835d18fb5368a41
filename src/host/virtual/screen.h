#pragma once
// The virtual machine's screen: cells in memory for a test to read back.

#include <cstdint>
#include <string>
#include <vector>

#include "dos/screen.h"

namespace tl {

class VirtualScreen : public Screen {
 public:
  // The characters of a row from `column`, `length` cells long.
  std::string text(int row, int column = 0, int length = columns) const;
  // The same cells as the glyphs code page 437 draws them, in UTF-8, as a
  // reader sees them: "┌──┐".
  std::string glyphs(int row, int column = 0, int length = columns) const;
  // The glyphs of the rectangle's rows (absolute, inclusive), the whole
  // screen by default.
  std::vector<std::string> picture(int top = 0, int left = 0, int bottom = rows - 1, int right = columns - 1) const;
  TextAttr attr(int row, int column) const { return cell(row, column).attr; }
  std::uint8_t character(int row, int column) const { return cell(row, column).character; }
  // Counts the cells presented so far (the terminal sends them then).
  int presents = 0;
  void present() override { ++presents; }
  int beeps = 0;
  void beep() override { ++beeps; }
};

}  // namespace tl
