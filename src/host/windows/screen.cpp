#include "host/windows/screen.h"

#include <algorithm>
#include <vector>

#include "host/shared/code_page_437.h"
#include "dos/console_io.h"
#include "host/shared/full_screen.h"
#include "host/windows/give_back.h"

namespace tl {

namespace {

// DOS's normal cursor is an underline, the console's small cursor; the
// block is the insert cursor.
constexpr DWORD underline_cursor = 25;
constexpr DWORD block_cursor = 100;

// A cell the console could not tell: any cell the program draws there
// differs from it.
constexpr wchar_t unknown_character = 0xFFFF;

}  // namespace

ConsoleScreen::ConsoleScreen(const ConsoleHost& host) : host_(host) {
  if (host_.present()) read_back();
}

ConsoleScreen::Shown ConsoleScreen::wanted(int index) const {
  const Cell cell = Screen::cell(index / columns, index % columns);
  const auto glyph = static_cast<wchar_t>(cp437_glyph(cell.character));
  switch (cell.tone) {
    case Tone::Host: return host_cells_[static_cast<std::size_t>(index)];
    case Tone::Default: return {glyph, host_.attributes};
    case Tone::ConsoleForeground:
      return {glyph, console_attribute(static_cast<unsigned char>(host_.attributes), cell.attr)};
    case Tone::Attribute: break;
  }
  return {glyph, cell.attr};
}

void ConsoleScreen::read_back() {
  ConsoleWindow window;
  if (!console_window(host_.output, window)) return;
  top_ = window.top;
  left_ = window.left;
  first_row_ = first_shown_row(*this, window.rows);
  buffer_rows_ = std::min(int{rows} - first_row_, window.buffer_rows - window.top);
  buffer_columns_ = std::min(int{columns}, window.buffer_columns - window.left);
  std::vector<CHAR_INFO> cells(rows * columns);
  SMALL_RECT region{static_cast<SHORT>(left_), static_cast<SHORT>(top_), static_cast<SHORT>(left_ + columns - 1),
                    static_cast<SHORT>(top_ + rows - 1)};
  const bool read = ReadConsoleOutputW(host_.output, cells.data(), COORD{columns, rows}, COORD{0, 0}, &region);
  for (int index = 0; index < rows * columns; ++index) {
    const int row = index / columns;
    const int column = index % columns;
    const int shown_row = row - first_row_;  // the row of the console's window that shows it
    const bool inside = read && shown_row >= 0 && shown_row < buffer_rows_ && column < buffer_columns_;
    const CHAR_INFO& cell = cells[static_cast<std::size_t>(inside ? shown_row * columns + column : 0)];
    Shown& shown = shown_[static_cast<std::size_t>(index)];
    shown = inside ? Shown{cell.Char.UnicodeChar, cell.Attributes} : Shown{unknown_character, 0xFFFF};
    // Text the console wrote over the screen (console or standard output)
    // is on the screen as the console wrote it, as on DOS, where it went
    // into the same video memory.
    if (streamed_ && inside && shown != wanted(index)) put_cell(row, column, Cell{' ', 0x07, Tone::Host});
    // What the console shows in a cell the program has not drawn is the
    // host's, and comes back when a window over it closes; the line of a
    // window too small is not.
    if (Screen::cell(row, column).tone == Tone::Host && !too_small_shown_)
      host_cells_[static_cast<std::size_t>(index)] = inside ? shown : Shown{L' ', host_.attributes};
  }
  known_ = true;
  streamed_ = false;
  too_small_shown_ = false;
}

// The rows shown moved by one: every cell is written again, and what the
// console showed beneath the screen, now a row off, is blank.
void ConsoleScreen::forget_shown() {
  for (int index = 0; index < rows * columns; ++index) {
    shown_[static_cast<std::size_t>(index)] = Shown{unknown_character, 0xFFFF};
    if (Screen::cell(index / columns, index % columns).tone == Tone::Host)
      host_cells_[static_cast<std::size_t>(index)] = Shown{L' ', host_.attributes};
  }
}

// In place of a screen the program drew, one line at the window's top says
// what size it needs; the screen comes back once the window is large enough.
void ConsoleScreen::show_too_small(const ConsoleWindow& window) {
  const bool same_size = window.rows == too_small_rows_ && window.columns == too_small_columns_;
  if ((too_small_shown_ && same_size) || !screen_was_drawn()) return;
  too_small_rows_ = window.rows;
  too_small_columns_ = window.columns;
  DWORD done = 0;
  for (int row = 0; row < window.rows; ++row) {
    const COORD at{static_cast<SHORT>(window.left), static_cast<SHORT>(window.top + row)};
    FillConsoleOutputCharacterW(host_.output, L' ', static_cast<DWORD>(window.columns), at, &done);
    FillConsoleOutputAttribute(host_.output, host_.attributes, static_cast<DWORD>(window.columns), at, &done);
  }
  const std::string line = too_small_line(window.rows, window.columns);
  const std::wstring text(line.begin(), line.end());
  WriteConsoleOutputCharacterW(host_.output, text.data(), static_cast<DWORD>(text.size()),
                               COORD{static_cast<SHORT>(window.left), static_cast<SHORT>(window.top)}, &done);
  too_small_shown_ = true;
  known_ = false;
}

void ConsoleScreen::present() {
  if (!host_.present()) return;
  ConsoleLock lock;
  if (!lock.may_write()) return;
  ConsoleWindow window;
  if (!console_window(host_.output, window)) return;
  if (!host_screen_fits(window.rows, window.columns)) return show_too_small(window);
  const int first = first_shown_row(*this, window.rows);
  const bool shifted = known_ && first != first_row_;
  if (!known_ || window.top != top_ || window.left != left_ || first != first_row_) read_back();
  if (!known_) return;
  if (shifted) forget_shown();

  std::array<Shown, rows * columns> want;
  int top = rows, left = columns, bottom = -1, right = -1;
  for (int row = first_row_; row < first_row_ + buffer_rows_; ++row) {
    for (int column = 0; column < buffer_columns_; ++column) {
      const int index = row * columns + column;
      want[static_cast<std::size_t>(index)] = wanted(index);
      if (want[static_cast<std::size_t>(index)] == shown_[static_cast<std::size_t>(index)]) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (bottom >= 0) write_block(want, Changed{top, left, bottom, right});
  place_cursor();
}

// Writes the rectangle of changed cells in one call.
void ConsoleScreen::write_block(const std::array<Shown, rows * columns>& want, const Changed& changed) {
  const int height = changed.bottom - changed.top + 1;
  const int width = changed.right - changed.left + 1;
  std::vector<CHAR_INFO> block(static_cast<std::size_t>(height * width));
  for (int row = changed.top; row <= changed.bottom; ++row) {
    for (int column = changed.left; column <= changed.right; ++column) {
      const Shown& cell = want[static_cast<std::size_t>(row * columns + column)];
      CHAR_INFO& out = block[static_cast<std::size_t>((row - changed.top) * width + (column - changed.left))];
      out.Char.UnicodeChar = cell.character;
      out.Attributes = cell.attributes;
    }
  }
  SMALL_RECT region{static_cast<SHORT>(left_ + changed.left), static_cast<SHORT>(top_ + changed.top - first_row_),
                    static_cast<SHORT>(left_ + changed.right), static_cast<SHORT>(top_ + changed.bottom - first_row_)};
  if (!WriteConsoleOutputW(host_.output, block.data(), COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)},
                           COORD{0, 0}, &region)) {
    known_ = false;
    return;
  }
  for (int row = changed.top; row <= changed.bottom; ++row)
    for (int column = changed.left; column <= changed.right; ++column) {
      const auto index = static_cast<std::size_t>(row * columns + column);
      shown_[index] = want[index];
    }
  note_screen_drawn();
}

void ConsoleScreen::place_cursor() {
  if (cursor_moves() == stream_mark_) return;  // the cursor stays where the console has it
  if (shape_changes() != shapes_sent_) {
    CONSOLE_CURSOR_INFO info = host_.cursor;
    info.bVisible = cursor_shape() != CursorShape::Hidden;
    info.dwSize = cursor_shape() == CursorShape::Block ? block_cursor : underline_cursor;
    SetConsoleCursorInfo(host_.output, &info);
    shapes_sent_ = shape_changes();
  }
  const int shown_row = cursor_row() - first_row_;
  if (shown_row >= 0 && shown_row < buffer_rows_ && cursor_column() < buffer_columns_)
    SetConsoleCursorPosition(host_.output,
                             COORD{static_cast<SHORT>(left_ + cursor_column()), static_cast<SHORT>(top_ + shown_row)});
}

void ConsoleScreen::beep() {
  if (!host_.present()) return;
  ConsoleLock lock;
  if (!lock.may_write()) return;
  DWORD written = 0;
  WriteConsoleW(host_.output, L"\a", 1, &written, nullptr);
}

void ConsoleScreen::cleared() {
  fill_all(Cell{' ', 0x07, Tone::Default});
  set_cursor(0, 0);
  stream_mark_ = cursor_moves();
  known_ = false;
}

void ConsoleScreen::stream_written() {
  stream_mark_ = cursor_moves();
  known_ = false;
  streamed_ = true;
}

void ConsoleScreen::cell_of(int buffer_row, int buffer_column, int& row, int& column) const {
  row = std::clamp(buffer_row - top_ + first_row_, 0, rows - 1);
  column = std::clamp(buffer_column - left_, 0, columns - 1);
}

}  // namespace tl
