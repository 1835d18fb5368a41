#include "host/posix/console_io.h"

#include <cstdio>
#include <string>

#include "host/posix/give_back.h"
#include "host/shared/code_page_437.h"

namespace tl {

void TerminalConsoleIo::clear_screen() {
  if (!terminal_) return;
  std::fflush(stdout);
  output_.append("\x1b[0m\x1b[H\x1b[2J");
  output_.reset_pen();
  screen_.cleared();
  output_.flush();
  give_back::note_touched();
}

void TerminalConsoleIo::set_text_colour(int colour) {
  attr_ = console_attribute(attr_, colour);
  coloured_ = true;
}

void TerminalConsoleIo::write(std::string_view text) {
  std::string bytes;
  if (!terminal_) {
    for (const char byte : text) {
      if (byte == '\r') continue;
      if (byte == '\n' || byte == '\a' || byte == '\b')
        bytes += byte;
      else
        append_utf8(bytes, cp437_glyph(static_cast<std::uint8_t>(byte)));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
    return;
  }
  std::fflush(stdout);
  output_.set_pen(coloured_ ? Pen{xterm_colour(attr_ & 0x0F), -1, (attr_ & 0x80) != 0} : Pen{});
  for (const char byte : text) {
    if (byte == '\n' || byte == '\r' || byte == '\a' || byte == '\b')
      output_.append(std::string_view(&byte, 1));
    else
      output_.glyph(static_cast<std::uint8_t>(byte));
  }
  screen_.stream_written();
  output_.flush();
  give_back::note_touched();
}

void TerminalConsoleIo::write_standard_output(std::string_view text) {
  if (terminal_) {
    if (!output_.pen_is_default()) output_.set_pen(Pen{});
    output_.flush();
    screen_.stream_written();
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace tl
