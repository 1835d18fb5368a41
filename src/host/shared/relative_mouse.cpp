#include "host/shared/relative_mouse.h"

namespace tl {

void RelativeMouse::pointer_at(int row, int column) {
  pointer_known_ = true;
  pointer_row_ = row;
  pointer_column_ = column;
  if (!origin_known_) {
    origin_known_ = true;
    origin_row_ = row;
    origin_column_ = column;
  }
  changed_ = true;
}

void RelativeMouse::button_released(int button, int row, int column) {
  if (button == 0) {
    ++left_releases_;
    left_release_row_ = row;
    left_release_column_ = column;
  } else {
    ++right_releases_;
  }
  pointer_at(row, column);
}

void RelativeMouse::set_position(int row, int column) {
  base_row_ = row;
  base_column_ = column;
  origin_known_ = pointer_known_;
  origin_row_ = pointer_row_;
  origin_column_ = pointer_column_;
}

MouseStatus RelativeMouse::status() {
  MouseStatus status;
  status.row = base_row_ + (origin_known_ ? pointer_row_ - origin_row_ : 0);
  status.column = base_column_ + (origin_known_ ? pointer_column_ - origin_column_ : 0);
  status.left_releases = left_releases_;
  status.right_releases = right_releases_;
  if (left_releases_ > 0) {
    status.left_release_row = left_release_row_;
    status.left_release_column = left_release_column_;
  }
  left_releases_ = 0;
  right_releases_ = 0;
  changed_ = false;
  return status;
}

}  // namespace tl
