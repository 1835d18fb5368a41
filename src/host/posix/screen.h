#pragma once
// The DOS screen on a terminal: the top-left 80 x 25 cells, or on a
// terminal of 24 rows the 24 of them that hold the screen's windows and
// its cursor. Each update sends only the cells that changed since the last
// one, in one write.

#include <array>

#include "dos/screen.h"
#include "host/posix/terminal_output.h"

namespace tl {

class TerminalScreen : public Screen {
 public:
  explicit TerminalScreen(TerminalOutput& output) : output_(output) {}

  void present() override;
  void beep() override;

  // The console cleared the terminal: every cell is a blank in the default
  // colours and the cursor is at the top left.
  void cleared();
  // Text went to the terminal as a stream (console or standard output): the
  // terminal's cursor is wherever the stream left it.
  void stream_written();
  // The terminal lost what it showed (it was given back for a stop, or it
  // was resized): at the next update it is cleared and every cell the
  // program holds is sent again, with the cursor.
  void repaint() { repaint_ = true; }
  // The terminal's size now, in cells (0 when it cannot tell). While it is
  // smaller than 80 x 24 a screen the program drew is replaced by one line
  // that says what size it needs, since its rows would wrap and scroll;
  // once the terminal is large enough again every cell is sent again.
  void terminal_resized(int terminal_rows, int terminal_columns);
  // The same when the screen is first taken: nothing is repainted.
  void set_terminal_size(int terminal_rows, int terminal_columns);
  // The screen row the terminal's top row shows.
  int first_row() const { return first_row_; }
  // Cells were drawn since the terminal was last cleared.
  bool drawn() const { return drawn_; }
  // The escape sequences that give the terminal's cursor back as it was.
  std::string cursor_restore() const;

 private:
  void move_to(int row, int column);
  void send_cursor();
  void clear_for_repaint();
  void note_drawn(bool drawn);
  void show_too_small();
  bool cells_waiting() const;
  bool follow_cursor();
  bool send_cells(bool placed);

  TerminalOutput& output_;
  std::array<Cell, rows * columns> sent_{};
  bool repaint_ = false;
  bool too_small_ = false;
  bool too_small_shown_ = false;
  int terminal_rows_ = 0;
  int terminal_columns_ = 0;
  int first_row_ = 0;
  bool drawn_ = false;
  // The terminal's cursor, when known.
  bool cursor_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  // The program places the cursor once it has moved it after the last stream.
  unsigned stream_mark_ = 0;
  bool cursor_hidden_ = false;
  unsigned shapes_sent_ = 0;
  bool style_changed_ = false;
  CursorShape style_sent_ = CursorShape::Normal;
};

}  // namespace tl
