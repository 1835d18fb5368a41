#pragma once
// The kit's pick list: a window of entries laid out in rows of equal items,
// a bar moved with the arrow keys, Home, End, PgUp, PgDn or a first letter,
// Enter to choose and Esc to leave. A click the host tells with its cell
// chooses the entry on that cell.

#include <functional>
#include <span>
#include <string_view>

#include "kit/window_kit.h"

namespace tl {

struct PickListSettings {
  // The window, absolute and inclusive; its interior is the list's area.
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  BorderStyle style = BorderStyle::None;
  TextAttr border_attr = 0;
  TextAttr entry_attr = 0;  // also the colour of the area's empty cells
  TextAttr bar_attr = 0;
  std::function<void()> open_routine;  // run once the list is drawn, or none
};

inline constexpr int pick_list_no_choice = -1;

// Where the items stand in the area: `per_row` items of `width` cells a row,
// item j of a row at column margin + gap * (j + 1) + j * width.
struct PickListLayout {
  int width = 0;
  int per_row = 1;
  int gap = 0;
  int margin = 0;
  int column(int place) const { return margin + gap * (place + 1) + place * width; }
};

// The layout for items of `longest` characters in an area `area_width`
// columns wide; false when such an item does not fit.
bool lay_out_pick_list(int area_width, int longest, PickListLayout& layout);

// Opens the list's window, shows the entries with the bar on `start` and
// returns the index of the entry chosen with Enter or a click, or -1 for
// Esc, an entry wider than the area or a window that cannot be opened. The
// window is closed again before the list returns.
int pick_list(WindowKit& kit, const PickListSettings& settings, std::span<const std::string_view> entries, int start);

}  // namespace tl
