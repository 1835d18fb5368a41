#pragma once
// The text-window kit: windows that save the cells beneath them, frames and
// titles, output into a window, absolute drawing, the hardware cursor, key
// reading with hot keys, a key queue and the mouse keys.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/machine.h"

namespace tl {

// A window's border: styles 0 to 4 are frames of code page 437 characters,
// 5 is no frame, the whole rectangle being the window's interior. A code
// outside 0 to 5 (from a help file's settings, say) opens no window.
enum class BorderStyle : int {
  SingleLine = 0,
  DoubleLine = 1,
  DoubleVertical = 2,    // single horizontal, double vertical
  DoubleHorizontal = 3,  // double horizontal, single vertical
  HalfBlocks = 4,
  None = 5,
};

constexpr bool is_border_style(BorderStyle style) {
  return static_cast<int>(style) >= 0 && static_cast<int>(style) <= static_cast<int>(BorderStyle::None);
}
constexpr bool has_frame(BorderStyle style) { return is_border_style(style) && style != BorderStyle::None; }

// The thirteen characters of each frame style: top-left, top, top-right,
// left, right, bottom-left, bottom, bottom-right, cross, left tee, right tee,
// top tee, bottom tee.
enum BorderPart {
  TopLeft,
  Top,
  TopRight,
  LeftSide,
  RightSide,
  BottomLeft,
  Bottom,
  BottomRight,
  Cross,
  LeftTee,
  RightTee,
  TopTee,
  BottomTee
};
inline constexpr std::array<std::array<std::uint8_t, 13>, 5> border_characters = {{
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9, 0xC5, 0xC3, 0xB4, 0xC2, 0xC1},  // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC, 0xCE, 0xCC, 0xB9, 0xCB, 0xCA},  // double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD, 0xD7, 0xC7, 0xB6, 0xD2,
     0xD0},  // single horizontal, double vertical
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE, 0xD8, 0xC6, 0xB5, 0xD1,
     0xCF},  // double horizontal, single vertical
    {0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD},  // half blocks
}};

// The characters of a frame style (has_frame).
constexpr const std::array<std::uint8_t, 13>& frame_characters(BorderStyle style) {
  return border_characters[static_cast<std::size_t>(style)];
}

// Where a title stands on the top border; a code the kit does not know puts
// it at the right.
enum class TitlePosition : int { Left = 1, Centred = 2, Right = 3 };

// Without mouse keys the mouse is not read; with them, movement gives arrow
// keys and the buttons Enter and Esc, and no pointer is shown.
enum class MouseMode { None, Keys };

// A cell of the screen, absolute.
struct ScreenCell {
  int row = 0;
  int column = 0;
};

struct Rect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  int height() const { return bottom - top + 1; }
  int width() const { return right - left + 1; }
};

class WindowKit {
 public:
  using HotKeyRoutine = std::function<void()>;

  explicit WindowKit(Machine& machine) : machine_(machine) {}
  WindowKit(const WindowKit&) = delete;
  WindowKit& operator=(const WindowKit&) = delete;

  Machine& machine() { return machine_; }

  // --- Windows -------------------------------------------------------------
  // Opens a window over the rectangle (absolute, inclusive): saves the cells
  // beneath, draws the frame, blanks the interior and makes it the active
  // window with its cursor at interior 0,0. False for a style outside 0-5
  // or a rectangle off the screen or too small for its frame.
  bool open_window(const Rect& rect, BorderStyle style, TextAttr border_attr, TextAttr interior_attr);
  // Closes the active window: its saved cells come back and the window
  // beneath becomes active again with its cursor and its help category.
  bool close_window();
  void close_all_windows();
  bool has_window() const { return !windows_.empty(); }
  // Puts a title on the active window's top border; false without a frame.
  bool set_title(std::string_view title, TitlePosition position, TextAttr attr);

  // The active window's rectangle, frame included, its interior and its
  // border.
  Rect window_rect() const;
  Rect interior() const;
  BorderStyle border_style() const;

  // --- Output into the active window (interior coordinates) --------------
  int window_row() const;
  int window_column() const;
  // False, and the cursor unchanged, for a position outside the interior.
  bool set_window_cursor(int row, int column);
  // Formatted output: at most 255 characters a call; "\n" goes to column 0
  // of the next row; text past the right edge goes on in the next row; a row
  // below the interior scrolls the interior up.
  void window_print(std::string_view text);
  // One character at the window cursor in `attr`, which moves on (wrapping
  // and scrolling as above).
  void window_put_char(std::uint8_t character, TextAttr attr);
  void window_new_line();
  // Blanks the interior in `attr`; the cursor goes to 0,0.
  void window_clear(TextAttr attr);
  // Text at an interior position, cut at the interior's right edge; the
  // cursor does not move.
  void window_print_at(int row, int column, TextAttr attr, std::string_view text);

  // --- Absolute drawing ----------------------------------------------------
  // A string passing column 79 goes on at column 0 of the next row; nothing
  // is written outside the screen, and the cursor does not move.
  void print_at(int row, int column, TextAttr attr, std::string_view text);
  void print_char_at(int row, int column, TextAttr attr, std::uint8_t character);
  void fill(int top, int left, int bottom, int right, std::uint8_t character, TextAttr attr);
  // The frame of a border style with a frame round the rectangle (absolute, inclusive),
  // as a window draws its own, but no window: nothing is saved beneath and
  // the inside stays as it is. Nothing for another style.
  void draw_frame(const Rect& rect, BorderStyle style, TextAttr attr);
  void set_cursor(int row, int column);
  void set_cursor_shape(CursorShape shape);
  CursorShape cursor_shape() const { return machine_.screen().cursor_shape(); }
  void beep() { machine_.screen().beep(); }

  // --- Help category -------------------------------------------------------
  int help_category() const { return help_category_; }
  // Makes the category current and stores it in the active window.
  void set_help_category(int category);
  // Makes the category current and leaves every window's own as it is.
  void set_current_help_category(int category) { help_category_ = category; }

  // --- Keys ----------------------------------------------------------------
  // A key bound twice keeps one entry, with the newer routine.
  bool bind_hot_key(KeyCode key, HotKeyRoutine routine);
  void unbind_hot_key(KeyCode key);
  bool hot_key_bound(KeyCode key) const;
  std::size_t hot_key_count() const { return hot_keys_.size(); }
  // Sets the whole table aside (no key is bound afterwards) and puts it back,
  // discarding what was bound meanwhile.
  void set_hot_keys_aside();
  void restore_hot_keys();

  // Keys in the queue are delivered before any other, without hot keys.
  void queue_key(KeyCode key) { key_queue_.push(key); }
  void clear_key_queue() { key_queue_.clear(); }
  bool key_queued() const { return !key_queue_.empty(); }

  // The next key: from the queue, else from the keyboard or (in mouse mode 1)
  // the mouse. A hot key runs its routine, with the cursor's position and
  // shape saved and restored around it, instead of being delivered.
  KeyCode read_key();
  // When the last key read_key gave is the left button's Enter and the host
  // told where the pointer was, the cell that was clicked; a screen may
  // take the click to mean its cell.
  const std::optional<ScreenCell>& clicked_cell() const { return clicked_cell_; }
  // Empties the keyboard buffer, then waits for one key; the mouse counts
  // only by its buttons. No hot keys, no queue.
  KeyCode wait_key();

  // --- Mouse ---------------------------------------------------------------
  // Resets the mouse driver and notes whether a mouse is there.
  void mouse_init();
  void set_mouse_mode(MouseMode mode);
  MouseMode mouse_mode() const { return mouse_mode_; }

 private:
  struct Window {
    Rect rect;
    BorderStyle style;
    TextAttr interior_attr;
    std::vector<Cell> saved;  // the cells beneath, row by row
    int row = 0;              // the window cursor, interior coordinates
    int column = 0;
    int help_category = 0;
    int cursor_row_before;  // the hardware cursor when the window opened
    int cursor_column_before;
  };

  Window* active() { return windows_.empty() ? nullptr : &windows_.back(); }
  const Window* active() const { return windows_.empty() ? nullptr : &windows_.back(); }
  Rect interior_of(const Window& window) const;
  // Scrolls the interior up by one row; the new bottom row is blank in the
  // interior attribute.
  void window_scroll_up();
  void place_hardware_cursor();
  KeyCode next_input(bool mouse_moves);
  bool run_hot_key(KeyCode key);

  Machine& machine_;
  std::vector<Window> windows_;
  int help_category_ = 0;
  std::vector<std::pair<KeyCode, HotKeyRoutine>> hot_keys_;
  std::vector<std::vector<std::pair<KeyCode, HotKeyRoutine>>> hot_keys_aside_;
  KeyQueue key_queue_;
  bool mouse_found_ = false;
  MouseMode mouse_mode_ = MouseMode::None;
  std::optional<ScreenCell> clicked_cell_;
};

}  // namespace tl
