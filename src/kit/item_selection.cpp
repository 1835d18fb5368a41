#include "kit/item_selection.h"

#include <cstdlib>
#include <optional>

#include "dos/letter_case.h"

namespace tl {

namespace {

enum class Move { Next, Previous, Down, Up, First, Last, Choose, Leave };

struct SelectionKey {
  KeyCode key;
  Move move;
};

constexpr SelectionKey selection_keys[] = {
    {key::Right, Move::Next}, {key::Left, Move::Previous}, {key::Down, Move::Down},    {key::Up, Move::Up},
    {key::Home, Move::First}, {key::End, Move::Last},      {key::Enter, Move::Choose}, {key::Esc, Move::Leave},
};

int middle(const SelectionItem& item) { return item.column + static_cast<int>(item.label.size()) / 2; }

// The item on the nearest row below (`direction` 1) or above (-1) the
// current one whose middle is nearest to the current one's, the one further
// right of two equally near; past the last row in that direction the search
// goes to the row at the other end.
int vertical_neighbour(std::span<const SelectionItem> items, int current, int direction) {
  const int row = items[static_cast<std::size_t>(current)].row;
  std::optional<int> nearest;  // the nearest row in the direction
  int far_end = row;           // the row at the other end
  for (const SelectionItem& item : items) {
    const int distance = (item.row - row) * direction;
    if (distance > 0 && (!nearest || distance < (*nearest - row) * direction)) nearest = item.row;
    if ((item.row - far_end) * direction < 0) far_end = item.row;
  }
  const int target = nearest.value_or(far_end);
  const int wanted = middle(items[static_cast<std::size_t>(current)]);
  int best = current;
  int best_distance = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].row != target) continue;
    const int distance = std::abs(middle(items[i]) - wanted);
    const bool further_right = distance == best_distance &&
                               items[i].column > items[static_cast<std::size_t>(best)].column;
    if (best_distance < 0 || distance < best_distance || further_right) {
      best = static_cast<int>(i);
      best_distance = distance;
    }
  }
  return best;
}

// The next item after the current one, wrapping, whose letter is the key's
// character without regard to case; the current one when there is none.
int next_with_letter(std::span<const SelectionItem> items, int current, std::uint8_t character) {
  const int count = static_cast<int>(items.size());
  for (int step = 1; step <= count; ++step) {
    const int i = (current + step) % count;
    const std::uint8_t letter = items[static_cast<std::size_t>(i)].letter;
    if (letter != 0 && ascii_lower(letter) == ascii_lower(character)) return i;
  }
  return current;
}

void draw_item(WindowKit& kit, const SelectionItem& item, TextAttr attr) {
  kit.window_print_at(item.row, item.column, attr, item.label);
}

}  // namespace

int select_item(WindowKit& kit, std::span<const SelectionItem> items, TextAttr item_attr, TextAttr bar_attr,
                int first) {
  if (items.empty()) return no_selection;
  const int count = static_cast<int>(items.size());
  int bar = (first >= 0 && first < count) ? first : 0;
  for (const SelectionItem& item : items) draw_item(kit, item, item_attr);

  for (;;) {
    const SelectionItem& current = items[static_cast<std::size_t>(bar)];
    draw_item(kit, current, bar_attr);
    kit.set_window_cursor(current.row, current.column);  // ignored outside the interior

    const KeyCode key = kit.read_key();
    int next = bar;
    bool known = false;
    for (const SelectionKey& entry : selection_keys) {
      if (entry.key != key) continue;
      known = true;
      switch (entry.move) {
        case Move::Next: next = (bar + 1) % count; break;
        case Move::Previous: next = (bar + count - 1) % count; break;
        case Move::Down: next = vertical_neighbour(items, bar, 1); break;
        case Move::Up: next = vertical_neighbour(items, bar, -1); break;
        case Move::First: next = 0; break;
        case Move::Last: next = count - 1; break;
        case Move::Choose: return bar;
        case Move::Leave: return no_selection;
      }
    }
    if (!known && key_character(key) != 0) next = next_with_letter(items, bar, key_character(key));
    if (next != bar) {
      draw_item(kit, current, item_attr);
      bar = next;
    }
  }
}

}  // namespace tl
