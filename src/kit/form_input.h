#pragma once
// The kit's form input: edit fields at interior positions of the active
// window, each over a text buffer of its owner, read together until the form
// is accepted or cancelled.
//
// While a form is read the fields' texts are edited in copies; accepting
// copies them into the buffers, Esc leaves the buffers as they were. A key
// hook may stand in for the form's own key reading and end the form with an
// end flag. A field wider than the window's cells beside it shows the part
// of its text around the cursor. A click on a field puts the cursor there.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "kit/window_kit.h"

namespace tl {

enum class FieldEditMode {
  InPlace,            // the cursor enters a field at its start
  ReplaceOnFirstKey,  // it enters after the text, and a character typed at once replaces the text
};

// The form read's results.
inline constexpr int form_accepted = 0;
inline constexpr int form_cancelled = 1;
inline constexpr int form_not_run = 2;

// The one mask character: the position takes any character 0x20 to 0x7E.
inline constexpr char mask_any_printable = '*';

class FormInput {
 public:
  // Reads one key instead of the form; setting `ends_form` ends the form as
  // accepted with that key, once the field under edit passes its check.
  using KeyHook = std::function<KeyCode(bool& ends_form)>;

  // Begins a form in the active window: fields not under edit in
  // `field_attr`, the field under edit and what is typed in `edit_attr`.
  FormInput(WindowKit& kit, TextAttr field_attr, TextAttr edit_attr);

  // Defines the next field at an interior position. The mask gives the
  // field's width, one character a position. The buffer is brought at once
  // to exactly that many characters (its text up to the first NUL, cut or
  // padded with blanks) and a NUL; bytes beyond stay as they are. The field
  // is shown in the field attribute. False, and no field, when the buffer
  // cannot hold the width and the NUL or the mask is empty or unknown.
  bool define_field(int row, int column, std::span<std::uint8_t> buffer, std::string_view mask, FieldEditMode mode,
                    int help_category);

  // The hook (or none) and the variable that receives the key that ends a read.
  void set_key_hook(KeyHook hook, KeyCode& last_key);

  // Reads the form: `form_accepted` after every field's text was copied into
  // its buffer, `form_cancelled` after Esc with the buffers unchanged,
  // `form_not_run` without fields or without a window.
  int read();

 private:
  struct Field {
    int row;
    int column;
    std::span<std::uint8_t> buffer;
    int width;
    FieldEditMode mode;
    int help_category;
  };
  enum class Entry { Watched, At };
  // What a key does: a read result, or `keep_reading`.
  static constexpr int keep_reading = -1;
  struct KeyAction {
    KeyCode key;
    int (FormInput::*run)();
  };
  static std::span<const KeyAction> key_actions();

  int field_count() const { return static_cast<int>(fields_.size()); }
  int last_field_index() const { return field_count() - 1; }
  const Field& current_field() const { return fields_[static_cast<std::size_t>(current_)]; }
  std::vector<std::uint8_t>& current_text() { return texts_[static_cast<std::size_t>(current_)]; }

  std::vector<std::uint8_t> buffer_text(const Field& field) const;
  int text_end(int field) const;
  int first_failing(int field) const;
  bool check_current();
  void enter_field(int field, Entry how, int position = 0);
  int shown_cells(const Field& field) const;
  void follow_cursor();
  void show_current();
  void draw_field(int field, TextAttr attr, bool from_buffer, int view = 0);
  void place_cursor();
  void set_insert(bool on);

  int take_key(KeyCode key);
  void end_watch(KeyCode key);
  void click(const ScreenCell& cell);
  int accept(KeyCode key);

  // The keys, one member each.
  int cancel();
  int accept_here();
  int enter();
  int next_field();
  int previous_field();
  int left();
  int right();
  int field_above();
  int field_below();
  int field_on_row(int direction);
  int home();
  int end();
  int word_left();
  int word_right();
  int first_field();
  int last_field();
  int toggle_insert();
  int delete_at_cursor();
  int backspace();
  int delete_word_left();
  int delete_word_right();
  int blank_to_field_end();
  int blank_to_form_end();
  int restore_field();

  void type_character(std::uint8_t character);
  void delete_range(int from, int to);
  int field_on_nearest_row(int direction) const;
  void move_word_left();
  void move_word_right();

  WindowKit& kit_;
  TextAttr field_attr_;
  TextAttr edit_attr_;
  std::vector<Field> fields_;
  KeyHook hook_;
  KeyCode* last_key_ = nullptr;

  // The read in progress.
  std::vector<std::vector<std::uint8_t>> texts_;
  int current_ = 0;
  int position_ = 0;
  int view_ = 0;  // the first position of the field under edit that is shown
  bool insert_ = false;
  bool watched_ = false;
};

}  // namespace tl
