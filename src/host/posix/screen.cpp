#include "host/posix/screen.h"

#include <algorithm>
#include <string>

#include "host/posix/give_back.h"
#include "host/shared/full_screen.h"

namespace tl {

namespace {

const Cell blank_default{' ', 0x07, Tone::Default};

}  // namespace

void TerminalScreen::move_to(int row, int column) {
  if (cursor_known_ && cursor_row_ == row) {
    if (cursor_column_ == column) return;
    output_.append("\x1b[" + std::to_string(column + 1) + "G");
  } else {
    output_.append("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
  }
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalScreen::note_drawn(bool drawn) {
  drawn_ = drawn;
  give_back::note_screen_drawn(drawn);
}

void TerminalScreen::set_terminal_size(int terminal_rows, int terminal_columns) {
  terminal_rows_ = terminal_rows;
  terminal_columns_ = terminal_columns;
  too_small_ = !host_screen_fits(terminal_rows, terminal_columns);
}

void TerminalScreen::terminal_resized(int terminal_rows, int terminal_columns) {
  set_terminal_size(terminal_rows, terminal_columns);
  // What the terminal showed may have been wrapped or cut by the resize.
  repaint_ = true;
}

// In place of the screen, one line at the top left says what size it needs.
void TerminalScreen::show_too_small() {
  output_.append("\x1b[0m\x1b[H\x1b[2J");
  output_.reset_pen();
  output_.append(too_small_line(terminal_rows_, terminal_columns_));
  if (!cursor_hidden_) output_.append("\x1b[?25l");
  cursor_hidden_ = true;
  cursor_known_ = false;
  too_small_shown_ = true;
}

// Cells the program drew that the terminal has not been sent.
bool TerminalScreen::cells_waiting() const {
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const Cell want = cell(row, column);
      if (want.tone != Tone::Host && want != sent_[static_cast<std::size_t>(row * columns + column)]) return true;
    }
  return false;
}

// On a terminal one row short the rows shown follow the cursor; when they
// change, the whole screen is sent again.
bool TerminalScreen::follow_cursor() {
  const int first = first_shown_row(*this, terminal_rows_);
  if (first == first_row_) return false;
  first_row_ = first;
  return true;
}

// The terminal is made blank in its default colours with the cursor shown
// in its own shape at the top left, as after it was given back; the next
// update then sends every cell and the cursor's shape again.
void TerminalScreen::clear_for_repaint() {
  output_.append("\x1b[0m\x1b[H\x1b[2J");
  output_.reset_pen();
  sent_.fill(blank_default);
  cursor_known_ = true;
  cursor_row_ = 0;
  cursor_column_ = 0;
  if (cursor_hidden_) output_.append("\x1b[?25h");
  cursor_hidden_ = false;
  if (style_changed_) {
    output_.append("\x1b[0 q");
    style_changed_ = false;
    shapes_sent_ = shape_changes() - 1;
  }
}

void TerminalScreen::present() {
  if (too_small_) {
    // Only a screen the program drew, or is about to draw, gives way to
    // the line; console text stays as the terminal has it.
    if (repaint_ && (drawn_ || too_small_shown_ || cells_waiting())) {
      repaint_ = false;
      show_too_small();
      output_.flush();
    }
    return;
  }
  if (follow_cursor()) repaint_ = true;
  if (repaint_) {
    repaint_ = false;
    // Only a screen the program drew is drawn again; console text written
    // after a clear stays as the terminal has it.
    if (drawn_ || too_small_shown_) clear_for_repaint();
    too_small_shown_ = false;
  }
  const bool placed = cursor_moves() != stream_mark_;
  const bool drew = send_cells(placed);
  if (drew && !drawn_) note_drawn(true);
  if (drew && !placed) {
    output_.append(
        "\x1b"
        "8");
    cursor_known_ = false;
  }
  if (placed) send_cursor();
  output_.flush();
}

// Sends the cells of the rows shown that changed; true when any was sent.
bool TerminalScreen::send_cells(bool placed) {
  bool drew = false;
  const int last_row = first_row_ + shown_rows(terminal_rows_) - 1;
  for (int row = first_row_; row <= last_row; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell want = cell(row, column);
      Cell& have = sent_[static_cast<std::size_t>(row * columns + column)];
      if (want == have) continue;
      if (want.tone == Tone::Host && (have.tone == Tone::Host || have == blank_default)) {
        have = want;
        continue;
      }
      // A cell that is the terminal's again after a window closed can only
      // become a blank: what the terminal showed there is not known.
      const Cell& draw = want.tone == Tone::Host ? blank_default : want;
      if (!drew && !placed)
        output_.append(
            "\x1b"
            "7");  // keep the terminal's cursor
      drew = true;
      move_to(row - first_row_, column);
      output_.set_pen(pen_for(draw));
      output_.glyph(draw.character);
      have = want;
      if (++cursor_column_ >= columns) cursor_known_ = false;  // the terminal may wrap or wait
    }
  }
  return drew;
}

void TerminalScreen::beep() {
  output_.append("\a");
  output_.flush();
}

void TerminalScreen::send_cursor() {
  const CursorShape shape = cursor_shape();
  const bool hide = shape == CursorShape::Hidden;
  if (hide != cursor_hidden_) {
    output_.append(hide ? "\x1b[?25l" : "\x1b[?25h");
    cursor_hidden_ = hide;
  }
  if (!hide && shape_changes() != shapes_sent_ && (!style_changed_ || shape != style_sent_)) {
    // DOS's normal cursor is an underline, the block is the insert cursor.
    output_.append(shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q");
    style_changed_ = true;
    style_sent_ = shape;
  }
  if (!hide) shapes_sent_ = shape_changes();
  const int last_row = shown_rows(terminal_rows_) - 1;
  move_to(std::clamp(cursor_row() - first_row_, 0, last_row), cursor_column());
}

void TerminalScreen::cleared() {
  note_drawn(false);
  too_small_shown_ = false;
  fill_all(blank_default);
  sent_.fill(blank_default);
  set_cursor(0, 0);
  stream_mark_ = cursor_moves();
  cursor_known_ = true;
  cursor_row_ = 0;
  cursor_column_ = 0;
}

void TerminalScreen::stream_written() {
  stream_mark_ = cursor_moves();
  cursor_known_ = false;
}

std::string TerminalScreen::cursor_restore() const {
  std::string bytes;
  if (style_changed_) bytes += "\x1b[0 q";
  if (cursor_hidden_) bytes += "\x1b[?25h";
  return bytes;
}

}  // namespace tl
