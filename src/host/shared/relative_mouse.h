#pragma once
// A mouse whose pointer the program cannot move, as in a terminal or the
// Windows console: where the program puts the mouse is where the pointer's
// movement counts from. A click is told with the cell it was made on.

#include "dos/keyboard.h"

namespace tl {

class RelativeMouse {
 public:
  // The host reports the pointer at a cell; the first report is where the
  // movement counts from until the program puts the mouse somewhere.
  void pointer_at(int row, int column);
  // A button was released (0 left, 1 right) with the pointer at a cell.
  void button_released(int button, int row, int column);
  void set_position(int row, int column);
  // The position and the releases since the last status, with the cell of
  // the last left release among them.
  MouseStatus status();
  // The mouse moved or a button was released since the last status.
  bool changed() const { return changed_; }

 private:
  bool changed_ = false;
  bool pointer_known_ = false;
  int pointer_row_ = 0;
  int pointer_column_ = 0;
  bool origin_known_ = false;
  int origin_row_ = 0;
  int origin_column_ = 0;
  int base_row_ = 12;
  int base_column_ = 40;
  int left_releases_ = 0;
  int right_releases_ = 0;
  int left_release_row_ = -1;
  int left_release_column_ = -1;
};

}  // namespace tl
