#include "kit/pick_list.h"

#include <algorithm>
#include <string>

#include "dos/letter_case.h"

namespace tl {

namespace {

// Two columns of the area are kept for the gaps before the first item fits.
constexpr int pick_list_reserved_columns = 2;
constexpr int pick_list_item_gap = 2;

class PickList {
 public:
  PickList(WindowKit& kit, const PickListSettings& settings, std::span<const std::string_view> entries,
           const PickListLayout& layout, int start)
      : kit_(kit),
        settings_(settings),
        entries_(entries),
        layout_(layout),
        count_(static_cast<int>(entries.size())),
        rows_((count_ + layout.per_row - 1) / layout.per_row),
        current_(std::clamp(start, 0, count_ - 1)) {}

  int run() {
    visible_rows_ = kit_.interior().height();
    bring_into_view();
    draw();
    if (settings_.open_routine) settings_.open_routine();
    for (;;) {
      const KeyCode key = kit_.read_key();
      if (key == key::Esc) return pick_list_no_choice;
      if (key == key::Enter) {
        const int chosen = kit_.clicked_cell() ? entry_at(*kit_.clicked_cell()) : current_;
        if (chosen != pick_list_no_choice) return chosen;
        continue;  // a click beside the entries
      }
      move_bar(key);
      bring_into_view();
      draw();
    }
  }

 private:
  using Move = void (PickList::*)();
  struct KeyMove {
    KeyCode key;
    Move move;
  };
  // The keys that move the bar; any other character looks for an entry
  // that begins with it.
  void move_bar(KeyCode key) {
    static constexpr KeyMove moves[] = {
        {key::Up, &PickList::row_up},    {key::Down, &PickList::row_down},  {key::Left, &PickList::previous},
        {key::Right, &PickList::next},   {key::Home, &PickList::first},     {key::End, &PickList::last},
        {key::PgUp, &PickList::page_up}, {key::PgDn, &PickList::page_down},
    };
    for (const KeyMove& entry : moves) {
      if (entry.key != key) continue;
      (this->*entry.move)();
      return;
    }
    if (key_character(key) != 0) search(key_character(key));
  }

  void row_up() {
    if (row_of(current_) > 0) current_ -= layout_.per_row;
  }
  void row_down() {
    if (row_of(current_) < rows_ - 1) current_ = std::min(current_ + layout_.per_row, count_ - 1);
  }
  void previous() {
    if (current_ > 0) --current_;
  }
  void next() {
    if (current_ < count_ - 1) ++current_;
  }
  void first() {
    current_ = 0;
    first_row_ = 0;
  }
  void last() {
    current_ = count_ - 1;
    first_row_ = std::max(0, rows_ - visible_rows_);
  }
  void page_up() {
    if (first_row_ == 0) return;
    const int shift = std::min(visible_rows_, first_row_);
    first_row_ -= shift;
    current_ -= shift * layout_.per_row;
  }
  void page_down() {
    if (first_row_ + visible_rows_ >= rows_) return;
    const int shift = std::min(visible_rows_, rows_ - visible_rows_ - first_row_);
    first_row_ += shift;
    current_ = std::min(current_ + shift * layout_.per_row, count_ - 1);
  }

  // The entry shown on a screen cell, or none.
  int entry_at(const ScreenCell& cell) const {
    const Rect area = kit_.interior();
    if (cell.row < area.top || cell.row > area.bottom || cell.column < area.left || cell.column > area.right)
      return pick_list_no_choice;
    const int column = cell.column - area.left;
    for (int place = 0; place < layout_.per_row; ++place) {
      if (column < layout_.column(place) || column >= layout_.column(place) + layout_.width) continue;
      const int index = (first_row_ + cell.row - area.top) * layout_.per_row + place;
      return index < count_ ? index : pick_list_no_choice;
    }
    return pick_list_no_choice;
  }

  int row_of(int index) const { return index / layout_.per_row; }

  // The next entry after the bar, from the top again past the last, whose
  // first character is the letter.
  void search(std::uint8_t letter) {
    for (int step = 1; step <= count_; ++step) {
      const int index = (current_ + step) % count_;
      const std::string_view text = entries_[static_cast<std::size_t>(index)];
      if (!text.empty() && ascii_upper(static_cast<std::uint8_t>(text[0])) == ascii_upper(letter)) {
        current_ = index;
        return;
      }
    }
  }

  void bring_into_view() {
    const int row = row_of(current_);
    if (row < first_row_) first_row_ = row;
    if (row >= first_row_ + visible_rows_) first_row_ = row - visible_rows_ + 1;
  }

  void draw() {
    const Rect area = kit_.interior();
    kit_.fill(area.top, area.left, area.bottom, area.right, ' ', settings_.entry_attr);
    for (int line = 0; line < visible_rows_; ++line) {
      for (int place = 0; place < layout_.per_row; ++place) {
        const int index = (first_row_ + line) * layout_.per_row + place;
        if (index >= count_) return;
        std::string item(entries_[static_cast<std::size_t>(index)]);
        item.resize(static_cast<std::size_t>(layout_.width), ' ');
        kit_.window_print_at(line, layout_.column(place), index == current_ ? settings_.bar_attr : settings_.entry_attr,
                             item);
      }
    }
  }

  WindowKit& kit_;
  const PickListSettings& settings_;
  std::span<const std::string_view> entries_;
  PickListLayout layout_;
  int count_;
  int rows_;
  int current_;
  int first_row_ = 0;
  int visible_rows_ = 1;
};

}  // namespace

bool lay_out_pick_list(int area_width, int longest, PickListLayout& layout) {
  if (longest > area_width) return false;
  layout.width = longest;
  layout.per_row = std::max(1, (area_width - pick_list_reserved_columns) / (longest + pick_list_item_gap));
  const int spare = area_width - layout.per_row * longest;
  layout.gap = spare / (layout.per_row + 1);
  layout.margin = (spare % (layout.per_row + 1)) / 2;
  return true;
}

int pick_list(WindowKit& kit, const PickListSettings& settings, std::span<const std::string_view> entries, int start) {
  if (entries.empty()) return pick_list_no_choice;
  std::size_t longest = 0;
  for (const std::string_view entry : entries) longest = std::max(longest, entry.size());

  const int frame = has_frame(settings.style) ? 1 : 0;
  const int area_width = settings.right - settings.left + 1 - 2 * frame;
  PickListLayout layout;
  if (longest > static_cast<std::size_t>(area_width) ||
      !lay_out_pick_list(area_width, static_cast<int>(longest), layout))
    return pick_list_no_choice;
  if (!kit.open_window(Rect{settings.top, settings.left, settings.bottom, settings.right}, settings.style,
                       settings.border_attr, settings.entry_attr))
    return pick_list_no_choice;

  const CursorShape shape_before = kit.cursor_shape();
  kit.set_cursor_shape(CursorShape::Hidden);
  const int choice = PickList(kit, settings, entries, layout, start).run();
  kit.close_window();
  kit.set_cursor_shape(shape_before);
  return choice;
}

}  // namespace tl
