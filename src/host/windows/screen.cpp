#include "host/windows/screen.h"

#include <algorithm>
#include <vector>

#include "host/shared/code_page_437.h"
#include "dos/console_io.h"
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
    case Tone::Host:
      return host_cells_[static_cast<std::size_t>(index)];
    case Tone::Default:
      return {glyph, host_.attributes};
    case Tone::ConsoleForeground:
      return {glyph, console_attribute(static_cast<unsigned char>(host_.attributes), cell.attr)};
    case Tone::Attribute:
      break;
  }
  return {glyph, cell.attr};
}

void ConsoleScreen::read_back() {
  ConsoleWindow window;
  if (!console_window(host_.output, window)) return;
  top_ = window.top;
  left_ = window.left;
  buffer_rows_ = std::min(int{rows}, window.buffer_rows - window.top);
  buffer_columns_ = std::min(int{columns}, window.buffer_columns - window.left);
  std::vector<CHAR_INFO> cells(rows * columns);
  SMALL_RECT region{static_cast<SHORT>(left_), static_cast<SHORT>(top_), static_cast<SHORT>(left_ + columns - 1),
                    static_cast<SHORT>(top_ + rows - 1)};
  const bool read = ReadConsoleOutputW(host_.output, cells.data(), COORD{columns, rows}, COORD{0, 0}, &region);
  for (int index = 0; index < rows * columns; ++index) {
    const int row = index / columns;
    const int column = index % columns;
    const CHAR_INFO& cell = cells[static_cast<std::size_t>(index)];
    const bool inside = read && row < buffer_rows_ && column < buffer_columns_;
    Shown& shown = shown_[static_cast<std::size_t>(index)];
    shown = inside ? Shown{cell.Char.UnicodeChar, cell.Attributes} : Shown{unknown_character, 0xFFFF};
    // Text the console wrote over the screen (console or standard output)
    // is on the screen as the console wrote it, as on DOS, where it went
    // into the same video memory.
    if (streamed_ && inside && shown != wanted(index)) put_cell(row, column, Cell{' ', 0x07, Tone::Host});
    // What the console shows in a cell the program has not drawn is the
    // host's, and comes back when a window over it closes.
    if (Screen::cell(row, column).tone == Tone::Host)
      host_cells_[static_cast<std::size_t>(index)] = inside ? shown : Shown{L' ', host_.attributes};
  }
  known_ = true;
  streamed_ = false;
}

void ConsoleScreen::present() {
  if (!host_.present()) return;
  ConsoleLock lock;
  if (!lock.may_write()) return;
  ConsoleWindow window;
  if (!console_window(host_.output, window)) return;
  if (!known_ || window.top != top_ || window.left != left_) read_back();
  if (!known_) return;

  std::array<Shown, rows * columns> want;
  int top = rows, left = columns, bottom = -1, right = -1;
  for (int row = 0; row < buffer_rows_; ++row) {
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
  if (bottom >= 0) {
    const int height = bottom - top + 1;
    const int width = right - left + 1;
    std::vector<CHAR_INFO> block(static_cast<std::size_t>(height * width));
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        const Shown& cell = want[static_cast<std::size_t>(row * columns + column)];
        CHAR_INFO& out = block[static_cast<std::size_t>((row - top) * width + (column - left))];
        out.Char.UnicodeChar = cell.character;
        out.Attributes = cell.attributes;
      }
    }
    SMALL_RECT region{static_cast<SHORT>(left_ + left), static_cast<SHORT>(top_ + top),
                      static_cast<SHORT>(left_ + right), static_cast<SHORT>(top_ + bottom)};
    if (WriteConsoleOutputW(host_.output, block.data(), COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)},
                            COORD{0, 0}, &region)) {
      for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
          const auto index = static_cast<std::size_t>(row * columns + column);
          shown_[index] = want[index];
        }
      note_screen_drawn();
    } else {
      known_ = false;
    }
  }
  place_cursor();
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
  if (cursor_row() < buffer_rows_ && cursor_column() < buffer_columns_)
    SetConsoleCursorPosition(host_.output,
                             COORD{static_cast<SHORT>(left_ + cursor_column()), static_cast<SHORT>(top_ + cursor_row())});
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
  row = std::clamp(buffer_row - top_, 0, rows - 1);
  column = std::clamp(buffer_column - left_, 0, columns - 1);
}

}  // namespace tl
