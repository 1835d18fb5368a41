#pragma once
// The virtual machine's screen: cells in memory for a test to read back.

#include <cstdint>
#include <string>

#include "dos/screen.h"

namespace tl {

class VirtualScreen : public Screen {
 public:
  // The characters of a row from `column`, `length` cells long.
  std::string text(int row, int column = 0, int length = columns) const;
  TextAttr attr(int row, int column) const { return cell(row, column).attr; }
  std::uint8_t character(int row, int column) const { return cell(row, column).character; }
  // Counts the cells presented so far (the terminal sends them then).
  int presents = 0;
  void present() override { ++presents; }
  int beeps = 0;
  void beep() override { ++beeps; }
};

}  // namespace tl
