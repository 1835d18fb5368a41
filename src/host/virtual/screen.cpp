#include "host/virtual/screen.h"

namespace tl {

std::string VirtualScreen::text(int row, int column, int length) const {
  std::string result;
  for (int i = 0; i < length && column + i < columns; ++i) result += static_cast<char>(character(row, column + i));
  return result;
}

}  // namespace tl
