#pragma once
// The fifteen information pages: where each page's window stands on the
// screen, and its text.

#include <array>
#include <span>
#include <string_view>

namespace tl {

struct InfoPage {
  int top_row;     // screen row of the window's top border
  int bottom_row;  // screen row of the window's bottom border
  // The text, line by line. A page window is 78 columns wide inside, so a
  // line holds at most 77 characters: a full 78 would wrap, and the line
  // feed after it would land on a row of its own.
  std::span<const std::string_view> lines;
};

inline constexpr std::size_t info_page_count = 15;
inline constexpr std::size_t info_line_limit = 77;

// Page 1 first.
extern const std::array<InfoPage, info_page_count> info_pages;

}  // namespace tl
