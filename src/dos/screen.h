#pragma once
// The colour text buffer at B800 and the BIOS cursor: 80 x 25 cells of a
// code page 437 character and an attribute.

#include <array>
#include <cstdint>

#include "dos/attributes.h"

namespace tl {

// Where a cell's colours come from. DOS has only attributes; a terminal also
// has its own default colours, which stand for the colours found under the
// cursor when the program started.
enum class Tone : std::uint8_t {
  Host,               // never drawn: the cell shows what was there before the program
  Default,            // cleared by the console: default foreground and background
  ConsoleForeground,  // console output: the attribute's foreground on the default background
  Attribute,          // drawn by the window kit: foreground and background from the attribute
};

struct Cell {
  std::uint8_t character = ' ';
  TextAttr attr = tl::attr(Colour::LightGrey);
  Tone tone = Tone::Host;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Normal, Block, Hidden };

class Screen {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;

  virtual ~Screen() = default;

  static constexpr bool inside(int row, int column) {
    return row >= 0 && row < rows && column >= 0 && column < columns;
  }

  // A cell outside the screen reads as a blank and is never written.
  Cell cell(int row, int column) const;
  void put(int row, int column, std::uint8_t character, TextAttr attr);
  void put_cell(int row, int column, const Cell& cell);
  void fill(int top, int left, int bottom, int right, std::uint8_t character, TextAttr attr);
  // The BIOS scroll of a rectangle (video function 06h): the rows move up by
  // `lines`, the freed rows are blanked in `fill_attr`.
  void scroll_up(int top, int left, int bottom, int right, int lines, TextAttr fill_attr);
  void fill_all(const Cell& cell);

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  void set_cursor(int row, int column);
  void set_cursor_shape(CursorShape shape) {
    cursor_shape_ = shape;
    ++shape_changes_;
  }
  // How often the cursor was placed and its shape set: a screen that never
  // placed the cursor leaves it where the terminal had it.
  unsigned cursor_moves() const { return cursor_moves_; }
  unsigned shape_changes() const { return shape_changes_; }
  // Whether the program has drawn on the screen in this run: a window, a
  // form, a list, a report. Console output is not drawing.
  bool drawn_on() const { return drawn_on_; }

  // Hands the buffer to whatever shows it; the terminal sends the cells that
  // changed since the last call.
  virtual void present() {}
  // Sounds the bell, as the BIOS teletype output does for 0x07.
  virtual void beep() {}

 private:
  std::array<Cell, rows * columns> cells_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  CursorShape cursor_shape_ = CursorShape::Normal;
  unsigned cursor_moves_ = 0;
  unsigned shape_changes_ = 0;
  bool drawn_on_ = false;
};

}  // namespace tl
