#include "kit/form_input.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tl {

namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t lowest_printable = 0x20;
constexpr std::uint8_t highest_printable = 0x7E;

bool printable(std::uint8_t character) { return character >= lowest_printable && character <= highest_printable; }

// The keys that move or edit. While a field is watched, any of these ends
// the watch; a printable character or any key not here replaces the text.
constexpr std::array edit_keys = {
    key::Left,     key::Right,     key::Up,       key::Down,          key::Home,    key::End,
    key::CtrlLeft, key::CtrlRight, key::Tab,      key::Enter,         key::ShiftTab, key::CtrlHome,
    key::CtrlEnd,  key::Ins,       key::Del,      key::Backspace,     key::CtrlBackspace,
    key::CtrlT,    key::CtrlU,     key::CtrlY,    key::CtrlR,         key::CtrlEnter, key::F10,
    key::Esc,      key::F1,
};

bool edit_key(KeyCode key) { return std::find(edit_keys.begin(), edit_keys.end(), key) != edit_keys.end(); }

bool replaces_watched_text(KeyCode key) { return printable(key_character(key)) || !edit_key(key); }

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
  for (int field = 0; field < static_cast<int>(fields_.size()); ++field) draw_field(field, field_attr_, false);
  set_insert(false);
  current_ = 0;
  enter_field(0, Entry::Watched);

  const int last = static_cast<int>(fields_.size()) - 1;
  for (;;) {
    bool ends_form = false;
    const KeyCode key = hook_ ? hook_(ends_form) : kit_.read_key();
    if (ends_form) {
      if (accept(key) == form_accepted) return form_accepted;
      continue;
    }
    std::vector<std::uint8_t>& text = texts_[static_cast<std::size_t>(current_)];
    const int width = fields_[static_cast<std::size_t>(current_)].width;

    if (watched_) {
      watched_ = false;
      if (replaces_watched_text(key)) {
        std::fill(text.begin(), text.end(), blank);
        position_ = 0;
      }
    }

    switch (key) {
      case key::Esc:
        if (last_key_) *last_key_ = key;
        for (int field = 0; field <= last; ++field) draw_field(field, field_attr_, true);
        set_insert(false);
        return form_cancelled;
      case key::CtrlEnter:
        if (accept(key) == form_accepted) return form_accepted;
        break;
      case key::Enter:
        if (current_ == last) {
          if (accept(key) == form_accepted) return form_accepted;
          break;
        }
        [[fallthrough]];
      case key::Tab:
        if (check_current()) enter_field(current_ == last ? 0 : current_ + 1, Entry::Watched);
        break;
      case key::ShiftTab:
        if (check_current()) enter_field(current_ == 0 ? last : current_ - 1, Entry::Watched);
        break;
      case key::Left:
        if (position_ > 0) {
          --position_;
        } else if (check_current()) {
          const int previous = current_ == 0 ? last : current_ - 1;
          enter_field(previous, Entry::At, fields_[static_cast<std::size_t>(previous)].width - 1);
        }
        break;
      case key::Right:
        if (position_ < width - 1)
          ++position_;
        else if (check_current())
          enter_field(current_ == last ? 0 : current_ + 1, Entry::At, 0);
        break;
      case key::Up:
      case key::Down:
        if (check_current()) {
          const Field& here = fields_[static_cast<std::size_t>(current_)];
          const int column = here.column + position_;
          const int target = field_on_nearest_row(key == key::Up ? -1 : 1);
          if (target >= 0)
            enter_field(target, Entry::At, column - fields_[static_cast<std::size_t>(target)].column);
        }
        break;
      case key::Home:
        position_ = 0;
        break;
      case key::End: {
        const int after_text = std::min(text_end(current_), width - 1);
        position_ = (position_ == after_text || text_end(current_) == 0) ? width - 1 : after_text;
        break;
      }
      case key::CtrlLeft:
        move_word_left();
        break;
      case key::CtrlRight:
        move_word_right();
        break;
      case key::CtrlHome:
        if (check_current()) enter_field(0, Entry::At, 0);
        break;
      case key::CtrlEnd:
        if (check_current()) enter_field(last, Entry::At, fields_[static_cast<std::size_t>(last)].width - 1);
        break;
      case key::Ins:
        set_insert(!insert_);
        break;
      case key::Del:
        delete_range(position_, position_ + 1);
        break;
      case key::Backspace:
        backspace();
        break;
      case key::CtrlBackspace: {
        int start = position_;
        while (start > 0 && text[static_cast<std::size_t>(start - 1)] == blank) --start;
        while (start > 0 && text[static_cast<std::size_t>(start - 1)] != blank) --start;
        delete_range(start, position_);
        position_ = start;
        break;
      }
      case key::CtrlT: {
        int end = position_;
        while (end < width && text[static_cast<std::size_t>(end)] != blank) ++end;
        while (end < width && text[static_cast<std::size_t>(end)] == blank) ++end;
        delete_range(position_, end);
        break;
      }
      case key::CtrlU:
        std::fill(text.begin() + position_, text.end(), blank);
        break;
      case key::CtrlY:
        std::fill(text.begin() + position_, text.end(), blank);
        for (int field = current_ + 1; field <= last; ++field) {
          std::vector<std::uint8_t>& later = texts_[static_cast<std::size_t>(field)];
          std::fill(later.begin(), later.end(), blank);
          draw_field(field, field_attr_, false);
        }
        break;
      case key::CtrlR:
        text = buffer_text(fields_[static_cast<std::size_t>(current_)]);
        break;
      default:
        if (printable(key_character(key))) type_character(key_character(key));
        break;
    }
    draw_field(current_, edit_attr_, false);
    place_cursor();
  }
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
  for (int field = 0; field < static_cast<int>(fields_.size()); ++field) draw_field(field, field_attr_, true);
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
  place_cursor();
  return false;
}

void FormInput::enter_field(int field, Entry how, int position) {
  if (field != current_) draw_field(current_, field_attr_, false);
  current_ = field;
  const Field& entered = fields_[static_cast<std::size_t>(field)];
  if (how == Entry::Watched && entered.mode == FieldEditMode::ReplaceOnFirstKey) {
    position_ = std::min(text_end(field), entered.width - 1);
    watched_ = true;
  } else {
    position_ = how == Entry::Watched ? 0 : std::clamp(position, 0, entered.width - 1);
    watched_ = false;
  }
  if (entered.help_category != 0) kit_.set_help_category(entered.help_category);
  draw_field(field, edit_attr_, false);
  place_cursor();
}

void FormInput::draw_field(int field, TextAttr attr, bool from_buffer) {
  const Field& shown = fields_[static_cast<std::size_t>(field)];
  const std::vector<std::uint8_t> text = from_buffer ? buffer_text(shown) : texts_[static_cast<std::size_t>(field)];
  kit_.window_print_at(shown.row, shown.column, attr,
                       std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// The screen cursor follows the field cursor where the window has a cell for
// it; in a part of a field beyond the window it stays where it was.
void FormInput::place_cursor() {
  const Field& field = fields_[static_cast<std::size_t>(current_)];
  kit_.set_window_cursor(field.row, field.column + position_);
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
  } else if (current_ < static_cast<int>(fields_.size()) - 1 && check_current()) {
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

void FormInput::backspace() {
  if (position_ == 0) {
    if (current_ == 0 || !check_current()) return;
    const int previous = current_ - 1;
    enter_field(previous, Entry::At, text_end(previous));
  } else {
    --position_;
  }
  if (insert_)
    delete_range(position_, position_ + 1);
  else
    texts_[static_cast<std::size_t>(current_)][static_cast<std::size_t>(position_)] = blank;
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
    const int column_distance =
        column < field.column ? field.column - column : std::max(0, column - (field.column + field.width - 1));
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
