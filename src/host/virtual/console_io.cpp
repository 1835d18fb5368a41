#include "host/virtual/console_io.h"

#include <cstdint>

namespace tl {

void VirtualConsoleIo::clear_screen() {
  screen_.fill_all(Cell{' ', attr_, tone()});
  screen_.set_cursor(0, 0);
}

void VirtualConsoleIo::set_text_colour(int colour) {
  attr_ = console_attribute(attr_, colour);
  coloured_ = true;
}

void VirtualConsoleIo::new_line() {
  if (screen_.cursor_row() == Screen::rows - 1) {
    screen_.scroll_up(0, 0, Screen::rows - 1, Screen::columns - 1, 1, attr_);
    for (int column = 0; column < Screen::columns; ++column)
      screen_.put_cell(Screen::rows - 1, column, Cell{' ', attr_, tone()});
  } else {
    screen_.set_cursor(screen_.cursor_row() + 1, screen_.cursor_column());
  }
}

void VirtualConsoleIo::write(std::string_view text) {
  for (const char byte : text) {
    const auto ch = static_cast<std::uint8_t>(byte);
    switch (ch) {
      case '\n': new_line(); break;
      case '\r': screen_.set_cursor(screen_.cursor_row(), 0); break;
      case '\a': ++beeps; break;
      case '\b':
        if (screen_.cursor_column() > 0) screen_.set_cursor(screen_.cursor_row(), screen_.cursor_column() - 1);
        break;
      default:
        screen_.put_cell(screen_.cursor_row(), screen_.cursor_column(), Cell{ch, attr_, tone()});
        if (screen_.cursor_column() == Screen::columns - 1) {
          screen_.set_cursor(screen_.cursor_row(), 0);
          new_line();
        } else {
          screen_.set_cursor(screen_.cursor_row(), screen_.cursor_column() + 1);
        }
    }
  }
}

}  // namespace tl
