#pragma once
// The DOS screen on the Windows console: the top-left 80 x 25 cells of the
// console's visible window, or in a window of 24 rows the 24 of them that
// hold the screen's windows and its cursor. Each update writes the cells that changed since
// the last one, as one rectangle in one call; the rest of the console stays
// as it is.

#include <array>
#include <cstdint>

#include "dos/screen.h"

namespace tl {

struct ConsoleHost;
struct ConsoleWindow;

class ConsoleScreen : public Screen {
 public:
  // Reads what the console shows: the cells the program never draws keep it,
  // and it comes back in them when a window over them closes.
  explicit ConsoleScreen(const ConsoleHost& host);

  void present() override;
  void beep() override;

  // The console blanked its window in its own colours, the cursor at the
  // top left.
  void cleared();
  // Text went to the console as a stream (console or standard output): the
  // console's cells and its cursor are wherever the stream left them.
  void stream_written();
  // The console's window may have moved or changed its size: what it shows
  // is read again before the next update.
  void redraw_all() { known_ = false; }

  // The screen cell of a position in the console's buffer, clamped to the
  // 80 x 25 area.
  void cell_of(int buffer_row, int buffer_column, int& row, int& column) const;

 private:
  // A console cell: a UTF-16 character and the attribute word.
  struct Shown {
    wchar_t character = L' ';
    std::uint16_t attributes = 0x07;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  Shown wanted(int index) const;
  struct Changed {
    int top;
    int left;
    int bottom;
    int right;
  };
  void read_back();
  void show_too_small(const ConsoleWindow& window);
  void forget_shown();
  void write_block(const std::array<Shown, rows * columns>& want, const Changed& changed);
  void place_cursor();

  const ConsoleHost& host_;
  // What the console shows in the 80 x 25 area, and what it showed in the
  // cells the program has not drawn, read when the window was found.
  std::array<Shown, rows * columns> shown_{};
  std::array<Shown, rows * columns> host_cells_{};
  bool known_ = false;
  // The console wrote text since the cells were read.
  bool streamed_ = false;
  int top_ = 0;
  int left_ = 0;
  // The screen row the window's top row shows.
  int first_row_ = 0;
  // The window is too small, and says so in place of the screen.
  bool too_small_shown_ = false;
  int too_small_rows_ = 0;
  int too_small_columns_ = 0;
  int buffer_rows_ = rows;
  int buffer_columns_ = columns;
  // The program places the cursor once it has moved it after the last stream.
  unsigned stream_mark_ = 0;
  unsigned shapes_sent_ = 0;
};

}  // namespace tl
