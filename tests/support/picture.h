#pragma once
// Rows of a picture of the screen (VirtualScreen::picture) written as a
// reader sees them: "┌" + repeated("─", 8) + "┐".

#include <string>
#include <string_view>

namespace tl::testing {

inline std::string repeated(std::string_view glyph, int count) {
  std::string row;
  for (int i = 0; i < count; ++i) row += glyph;
  return row;
}

}  // namespace tl::testing
