#include "kit/form_input.h"

#include <algorithm>
#include <string_view>

namespace tl {

namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t lowest_printable = 0x20;
constexpr std::uint8_t highest_printable = 0x7E;

bool printable(std::uint8_t character) { return character >= lowest_printable && character <= highest_printable; }

}  // namespace

FormInput::FormInput(WindowKit& kit, TextAttr field_attr, TextAttr edit_attr)
    : kit_(kit), field_attr_(field_attr), edit_attr_(edit_attr) {}

// --- Defining the form -----------------------------------------------------

bool FormInput::define_field(int row, int column, std::span<std::uint8_t> buffer, std::string_view mask,
                             FieldEditMode mode, int help_category) {
  if (mask.empty() || mask.size() >= buffer.size()) return false;
  if (std::any_of(mask.begin(), mask.end(), [](char c) { return c != mask_any_printable; })) return false;
  const Field field{row, column, buffer, static_cast<int>(mask.size()), mode, help_category};
  const std::vector<std::uint8_t> text = buffer_text(field);
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  fields_.push_back(field);
  draw_field(static_cast<int>(fields_.size()) - 1, field_attr_, true);
  return true;
}

void FormInput::set_key_hook(KeyHook hook, KeyCode& last_key) {
  hook_ = std::move(hook);
  last_key_ = &last_key;
}

// The buffer's text up to its first NUL (or its end), cut or padded with
// blanks to the field's width.
std::vector<std::uint8_t> FormInput::buffer_text(const Field& field) const {
  const auto end = std::find(field.buffer.begin(), field.buffer.end(), std::uint8_t{0});
  std::vector<std::uint8_t> text(field.buffer.begin(), end);
  text.resize(static_cast<std::size_t>(field.width), blank);
  return text;
}

// --- Reading the form ------------------------------------------------------

int FormInput::read() {
  if (fields_.empty() || !kit_.has_window()) return form_not_run;
  texts_.clear();
  for (const Field& field : fields_) texts_.push_back(buffer_text(field));
  for (int field = 0; field < field_count(); ++field) draw_field(field, field_attr_, false);
  set_insert(false);
  current_ = 0;
  view_ = 0;
  enter_field(0, Entry::Watched);
  for (;;) {
    bool ends_form = false;
    const KeyCode key = hook_ ? hook_(ends_form) : kit_.read_key();
    if (ends_form) {
      if (accept(key) == form_accepted) return form_accepted;
      continue;
    }
    if (key == key::Enter && kit_.clicked_cell()) {
      click(*kit_.clicked_cell());
    } else {
      if (watched_) end_watch(key);
      if (const int result = take_key(key); result != keep_reading) return result;
    }
    show_current();
  }
}

// The keys that move or edit, each with what it does.
std::span<const FormInput::KeyAction> FormInput::key_actions() {
  static constexpr KeyAction actions[] = {
      {key::Esc, &FormInput::cancel},
      {key::CtrlEnter, &FormInput::accept_here},
      {key::Enter, &FormInput::enter},
      {key::Tab, &FormInput::next_field},
      {key::ShiftTab, &FormInput::previous_field},
      {key::Left, &FormInput::left},
      {key::Right, &FormInput::right},
      {key::Up, &FormInput::field_above},
      {key::Down, &FormInput::field_below},
      {key::Home, &FormInput::home},
      {key::End, &FormInput::end},
      {key::CtrlLeft, &FormInput::word_left},
      {key::CtrlRight, &FormInput::word_right},
      {key::CtrlHome, &FormInput::first_field},
      {key::CtrlEnd, &FormInput::last_field},
      {key::Ins, &FormInput::toggle_insert},
      {key::Del, &FormInput::delete_at_cursor},
      {key::Backspace, &FormInput::backspace},
      {key::CtrlBackspace, &FormInput::delete_word_left},
      {key::CtrlT, &FormInput::delete_word_right},
      {key::CtrlU, &FormInput::blank_to_field_end},
      {key::CtrlY, &FormInput::blank_to_form_end},
      {key::CtrlR, &FormInput::restore_field},
  };
  return actions;
}

// A key of the table, or a printable character; any other key does nothing.
int FormInput::take_key(KeyCode key) {
  for (const KeyAction& action : key_actions())
    if (action.key == key) return (this->*action.run)();
  if (printable(key_character(key))) type_character(key_character(key));
  return keep_reading;
}

// The first key after the cursor entered a watched field: a printable
// character, or any key that neither moves nor edits, first blanks the
// field; any other key edits the text in place.
void FormInput::end_watch(KeyCode key) {
  watched_ = false;
  const auto actions = key_actions();
  const bool edits = key == key::F10 || key == key::F1 ||
                     std::any_of(actions.begin(), actions.end(), [key](const KeyAction& a) { return a.key == key; });
  if (printable(key_character(key)) || !edits) {
    std::fill(current_text().begin(), current_text().end(), blank);
    position_ = 0;
  }
}

// A click on a field puts the cursor on the position clicked (leaving the
// field under edit only when it passes its check); anywhere else it does
// nothing.
void FormInput::click(const ScreenCell& cell) {
  const Rect inside = kit_.interior();
  const int row = cell.row - inside.top;
  const int column = cell.column - inside.left;
  for (int index = 0; index < field_count(); ++index) {
    const Field& field = fields_[static_cast<std::size_t>(index)];
    if (row != field.row || column < field.column || column >= field.column + shown_cells(field)) continue;
    const int position = (index == current_ ? view_ : 0) + column - field.column;
    if (index == current_) {
      position_ = position;
      watched_ = false;
    } else if (check_current()) {
      enter_field(index, Entry::At, position);
    }
    return;
  }
}

int FormInput::cancel() {
  if (last_key_) *last_key_ = key::Esc;
  for (int field = 0; field < field_count(); ++field) draw_field(field, field_attr_, true);
  set_insert(false);
  return form_cancelled;
}

int FormInput::accept_here() { return accept(key::CtrlEnter) == form_accepted ? form_accepted : keep_reading; }

// Enter goes on to the next field; on the last one it accepts the form.
int FormInput::enter() {
  if (current_ == last_field_index()) return accept(key::Enter) == form_accepted ? form_accepted : keep_reading;
  return next_field();
}

int FormInput::next_field() {
  if (check_current()) enter_field(current_ == last_field_index() ? 0 : current_ + 1, Entry::Watched);
  return keep_reading;
}

int FormInput::previous_field() {
  if (check_current()) enter_field(current_ == 0 ? last_field_index() : current_ - 1, Entry::Watched);
  return keep_reading;
}

int FormInput::left() {
  if (position_ > 0) {
    --position_;
  } else if (check_current()) {
    const int previous = current_ == 0 ? last_field_index() : current_ - 1;
    enter_field(previous, Entry::At, fields_[static_cast<std::size_t>(previous)].width - 1);
  }
  return keep_reading;
}

int FormInput::right() {
  if (position_ < current_field().width - 1)
    ++position_;
  else if (check_current())
    enter_field(current_ == last_field_index() ? 0 : current_ + 1, Entry::At, 0);
  return keep_reading;
}

int FormInput::field_above() { return field_on_row(-1); }
int FormInput::field_below() { return field_on_row(1); }

// To the field on the nearest row above (-1) or below (1), the cursor
// keeping its column.
int FormInput::field_on_row(int direction) {
  if (!check_current()) return keep_reading;
  const int column = current_field().column + position_;
  const int target = field_on_nearest_row(direction);
  if (target >= 0) enter_field(target, Entry::At, column - fields_[static_cast<std::size_t>(target)].column);
  return keep_reading;
}

int FormInput::home() {
  position_ = 0;
  return keep_reading;
}

// Just after the text; there again, or in a blank field, the last position,
// as DOS had it, in a field that scrolls too: the view follows the cursor
// there.
int FormInput::end() {
  const int width = current_field().width;
  const int after_text = std::min(text_end(current_), width - 1);
  position_ = (position_ == after_text || text_end(current_) == 0) ? width - 1 : after_text;
  return keep_reading;
}

int FormInput::word_left() {
  move_word_left();
  return keep_reading;
}

int FormInput::word_right() {
  move_word_right();
  return keep_reading;
}

int FormInput::first_field() {
  if (check_current()) enter_field(0, Entry::At, 0);
  return keep_reading;
}

int FormInput::last_field() {
  const int last = last_field_index();
  if (check_current()) enter_field(last, Entry::At, fields_[static_cast<std::size_t>(last)].width - 1);
  return keep_reading;
}

int FormInput::toggle_insert() {
  set_insert(!insert_);
  return keep_reading;
}

int FormInput::delete_at_cursor() {
  delete_range(position_, position_ + 1);
  return keep_reading;
}

int FormInput::delete_word_left() {
  const std::vector<std::uint8_t>& text = current_text();
  int start = position_;
  while (start > 0 && text[static_cast<std::size_t>(start - 1)] == blank) --start;
  while (start > 0 && text[static_cast<std::size_t>(start - 1)] != blank) --start;
  delete_range(start, position_);
  position_ = start;
  return keep_reading;
}

// From the cursor to the start of the next word.
int FormInput::delete_word_right() {
  const std::vector<std::uint8_t>& text = current_text();
  const int width = static_cast<int>(text.size());
  int end = position_;
  while (end < width && text[static_cast<std::size_t>(end)] != blank) ++end;
  while (end < width && text[static_cast<std::size_t>(end)] == blank) ++end;
  delete_range(position_, end);
  return keep_reading;
}

int FormInput::blank_to_field_end() {
  std::fill(current_text().begin() + position_, current_text().end(), blank);
  return keep_reading;
}

// The field from the cursor, and every later field.
int FormInput::blank_to_form_end() {
  blank_to_field_end();
  for (int field = current_ + 1; field < field_count(); ++field) {
    std::vector<std::uint8_t>& later = texts_[static_cast<std::size_t>(field)];
    std::fill(later.begin(), later.end(), blank);
    draw_field(field, field_attr_, false);
  }
  return keep_reading;
}

int FormInput::restore_field() {
  current_text() = buffer_text(current_field());
  return keep_reading;
}

// Checks the field under edit, copies every text into its buffer and ends
// the read; -1 when the check keeps the cursor in the field.
int FormInput::accept(KeyCode key) {
  if (!check_current()) return -1;
  for (std::size_t field = 0; field < fields_.size(); ++field) {
    std::copy(texts_[field].begin(), texts_[field].end(), fields_[field].buffer.begin());
    fields_[field].buffer[texts_[field].size()] = 0;
  }
  if (last_key_) *last_key_ = key;
  for (int field = 0; field < field_count(); ++field) draw_field(field, field_attr_, true);
  set_insert(false);
  return form_accepted;
}

// --- The field under edit --------------------------------------------------

// Just after the last non-blank character; 0 for an all-blank field.
int FormInput::text_end(int field) const {
  const std::vector<std::uint8_t>& text = texts_[static_cast<std::size_t>(field)];
  int end = static_cast<int>(text.size());
  while (end > 0 && text[static_cast<std::size_t>(end - 1)] == blank) --end;
  return end;
}

// The first character the mask does not take, or -1. An all-blank field
// passes.
int FormInput::first_failing(int field) const {
  const std::vector<std::uint8_t>& text = texts_[static_cast<std::size_t>(field)];
  const auto failing = std::find_if(text.begin(), text.end(), [](std::uint8_t c) { return !printable(c); });
  return failing == text.end() ? -1 : static_cast<int>(failing - text.begin());
}

// Leaving the field, or accepting the form, needs the field under edit to
// pass; otherwise the cursor goes to the first character that fails.
bool FormInput::check_current() {
  const int failing = first_failing(current_);
  if (failing < 0) return true;
  position_ = failing;
  watched_ = false;
  show_current();
  return false;
}

void FormInput::enter_field(int field, Entry how, int position) {
  if (field != current_) draw_field(current_, field_attr_, false);
  current_ = field;
  view_ = 0;
  const Field& entered = fields_[static_cast<std::size_t>(field)];
  if (how == Entry::Watched && entered.mode == FieldEditMode::ReplaceOnFirstKey) {
    position_ = std::min(text_end(field), entered.width - 1);
    watched_ = true;
  } else {
    position_ = how == Entry::Watched ? 0 : std::clamp(position, 0, entered.width - 1);
    watched_ = false;
  }
  if (entered.help_category != 0) kit_.set_help_category(entered.help_category);
  show_current();
}

// The cells of the window's interior that a field has, from its column to
// the interior's right edge (at least one).
int FormInput::shown_cells(const Field& field) const {
  return std::clamp(kit_.interior().width() - field.column, 1, field.width);
}

// The part of the field under edit that the screen shows follows the
// cursor, as in a line editor: it starts at the field's start while the
// cursor is among the positions shown from there, and otherwise moves only
// as far as it must to keep the cursor on the screen.
void FormInput::follow_cursor() {
  const int cells = shown_cells(current_field());
  if (position_ < cells)
    view_ = 0;
  else if (position_ >= view_ + cells)
    view_ = position_ - cells + 1;
  else if (position_ < view_)
    view_ = position_;
}

// The field under edit as it stands, and the cursor in it.
void FormInput::show_current() {
  follow_cursor();
  draw_field(current_, edit_attr_, false, view_);
  place_cursor();
}

void FormInput::draw_field(int field, TextAttr attr, bool from_buffer, int view) {
  const Field& shown = fields_[static_cast<std::size_t>(field)];
  const std::vector<std::uint8_t> text = from_buffer ? buffer_text(shown) : texts_[static_cast<std::size_t>(field)];
  const auto first = static_cast<std::size_t>(view);
  const auto cells = static_cast<std::size_t>(shown_cells(shown));
  kit_.window_print_at(shown.row, shown.column, attr,
                       std::string_view(reinterpret_cast<const char*>(text.data()) + first, cells));
}

void FormInput::place_cursor() {
  const Field& field = current_field();
  kit_.set_window_cursor(field.row, field.column + position_ - view_);
}

void FormInput::set_insert(bool on) {
  insert_ = on;
  kit_.set_cursor_shape(on ? CursorShape::Block : CursorShape::Normal);
}

// --- Editing ---------------------------------------------------------------

void FormInput::type_character(std::uint8_t character) {
  std::vector<std::uint8_t>& text = texts_[static_cast<std::size_t>(current_)];
  const int width = static_cast<int>(text.size());
  if (insert_) std::copy_backward(text.begin() + position_, text.end() - 1, text.end());
  text[static_cast<std::size_t>(position_)] = character;
  if (position_ < width - 1) {
    ++position_;
  } else if (current_ < last_field_index() && check_current()) {
    enter_field(current_ + 1, Entry::Watched);
  }
}

// Removes the characters from `from` up to `to`; the rest of the field
// closes up and blanks enter at its end.
void FormInput::delete_range(int from, int to) {
  std::vector<std::uint8_t>& text = texts_[static_cast<std::size_t>(current_)];
  to = std::min(to, static_cast<int>(text.size()));
  if (from >= to) return;
  const auto moved_end = std::copy(text.begin() + to, text.end(), text.begin() + from);
  std::fill(moved_end, text.end(), blank);
}

int FormInput::backspace() {
  if (position_ == 0) {
    if (current_ == 0 || !check_current()) return keep_reading;
    const int previous = current_ - 1;
    enter_field(previous, Entry::At, text_end(previous));
  } else {
    --position_;
  }
  if (insert_)
    delete_range(position_, position_ + 1);
  else
    current_text()[static_cast<std::size_t>(position_)] = blank;
  return keep_reading;
}

// The field on the nearest row above (-1) or below (1) the field under edit;
// on that row the one nearest the cursor's column. -1 when there is none.
int FormInput::field_on_nearest_row(int direction) const {
  const Field& here = fields_[static_cast<std::size_t>(current_)];
  const int column = here.column + position_;
  int best = -1;
  int best_row_distance = 0;
  int best_column_distance = 0;
  for (int index = 0; index < static_cast<int>(fields_.size()); ++index) {
    const Field& field = fields_[static_cast<std::size_t>(index)];
    const int row_distance = (field.row - here.row) * direction;
    if (row_distance <= 0) continue;
    const int column_distance = column < field.column ? field.column - column
                                                      : std::max(0, column - (field.column + field.width - 1));
    if (best < 0 || row_distance < best_row_distance ||
        (row_distance == best_row_distance && column_distance < best_column_distance)) {
      best = index;
      best_row_distance = row_distance;
      best_column_distance = column_distance;
    }
  }
  return best;
}

// The start of the word before the cursor, or of the previous field's last
// word when none is left in this field.
void FormInput::move_word_left() {
  const auto word_start_before = [this](int field, int position) {
    const std::vector<std::uint8_t>& text = texts_[static_cast<std::size_t>(field)];
    while (position > 0 && text[static_cast<std::size_t>(position - 1)] == blank) --position;
    if (position == 0) return -1;
    while (position > 0 && text[static_cast<std::size_t>(position - 1)] != blank) --position;
    return position;
  };
  const int start = word_start_before(current_, position_);
  if (start >= 0) {
    position_ = start;
  } else if (current_ > 0) {
    if (!check_current()) return;
    const int previous = current_ - 1;
    const int last_word = word_start_before(previous, fields_[static_cast<std::size_t>(previous)].width);
    enter_field(previous, Entry::At, std::max(last_word, 0));
  } else {
    position_ = 0;
  }
}

// The start of the next word, or of the next field's first word when none is
// left in this field; in the last field, just after its text.
void FormInput::move_word_right() {
  const std::vector<std::uint8_t>& text = texts_[static_cast<std::size_t>(current_)];
  const int width = static_cast<int>(text.size());
  int next = position_;
  while (next < width && text[static_cast<std::size_t>(next)] != blank) ++next;
  while (next < width && text[static_cast<std::size_t>(next)] == blank) ++next;
  if (next < width) {
    position_ = next;
  } else if (current_ < static_cast<int>(fields_.size()) - 1) {
    if (!check_current()) return;
    const int following = current_ + 1;
    const std::vector<std::uint8_t>& entered = texts_[static_cast<std::size_t>(following)];
    const auto first_word = std::find_if(entered.begin(), entered.end(), [](std::uint8_t c) { return c != blank; });
    enter_field(following, Entry::At, first_word == entered.end() ? 0 : static_cast<int>(first_word - entered.begin()));
  } else {
    position_ = std::max(position_, std::min(text_end(current_), width - 1));
  }
}

}  // namespace tl
