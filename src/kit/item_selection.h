#pragma once
// The window kit's selection over labelled items that stand at given
// positions in the active window's interior: a bar moved with the arrow
// keys, Home, End and quick-selection letters, Enter to choose, Esc to end
// without a choice.

#include <cstdint>
#include <span>
#include <string_view>

#include "kit/window_kit.h"

namespace tl {

struct SelectionItem {
  int row = 0;  // interior coordinates of the label's first cell
  int column = 0;
  std::string_view label;
  std::uint8_t letter = 0;  // quick-selection letter; 0 for none
};

inline constexpr int no_selection = -1;

// Draws the items in `item_attr`, the one under the bar in `bar_attr`, and
// reads keys through the kit's key reading (hot keys and mouse keys
// included) until Enter or Esc. The items are in reading order: rows top to
// bottom, columns left to right. Returns the index of the item chosen with
// Enter, with the window cursor left at its first cell, or `no_selection`
// after Esc. The bar starts on item `first`.
int select_item(WindowKit& kit, std::span<const SelectionItem> items, TextAttr item_attr, TextAttr bar_attr,
                int first = 0);

}  // namespace tl
