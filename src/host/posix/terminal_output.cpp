#include "host/posix/terminal_output.h"

#include <errno.h>
#include <unistd.h>

#include <array>

#include "host/shared/code_page_437.h"

namespace tl {

int xterm_colour(int dos_colour) {
  static constexpr std::array<int, 16> map = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return map[static_cast<std::size_t>(dos_colour & 0x0F)];
}

Pen pen_for(const Cell& cell) {
  switch (cell.tone) {
    case Tone::Host:
    case Tone::Default: return Pen{};
    case Tone::ConsoleForeground: return Pen{xterm_colour(cell.attr & 0x0F), -1, (cell.attr & 0x80) != 0};
    case Tone::Attribute: break;
  }
  return Pen{xterm_colour(cell.attr & 0x0F), xterm_colour((cell.attr >> 4) & 0x07), (cell.attr & 0x80) != 0};
}

void TerminalOutput::glyph(std::uint8_t byte) { append_utf8(buffer_, cp437_glyph(byte)); }

void TerminalOutput::set_pen(const Pen& pen) {
  if (pen_known_ && pen == pen_) return;
  std::string sgr;
  auto add = [&sgr](int code) {
    if (!sgr.empty()) sgr += ';';
    sgr += std::to_string(code);
  };
  const Pen from = pen_known_ ? pen_ : Pen{};
  if (!pen_known_) add(0);
  if (pen.foreground != from.foreground)
    add(pen.foreground < 0 ? 39 : pen.foreground < 8 ? 30 + pen.foreground : 90 + pen.foreground - 8);
  if (pen.background != from.background) add(pen.background < 0 ? 49 : 40 + pen.background);
  if (pen.blink != from.blink) add(pen.blink ? 5 : 25);
  buffer_ += "\x1b[" + sgr + "m";
  pen_ = pen;
  pen_known_ = true;
}

void TerminalOutput::flush() {
  if (descriptor_ < 0) return;
  if (!buffer_.empty()) sent_anything_ = true;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t written = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      break;  // the terminal is gone; nothing more can be shown
    }
    done += static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

std::string TerminalOutput::take_unwritten() {
  std::string bytes;
  bytes.swap(buffer_);
  return bytes;
}

}  // namespace tl
