#include "host/windows/console_io.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/windows/give_back.h"

namespace tl {

void WindowsConsoleIo::clear_screen() {
  if (!host_.present()) return;
  std::fflush(stdout);
  {
    ConsoleLock lock;
    if (!lock.may_write()) return;
    blank_console_window(host_);
  }
  screen_.cleared();
}

void WindowsConsoleIo::set_text_colour(int colour) {
  attr_ = console_attribute(attr_, colour);
  coloured_ = true;
}

// "\n" alone: one row down, the column kept. The console's own line feed
// also goes back to the first column, and scrolls at the buffer's end.
void WindowsConsoleIo::line_feed() {
  CONSOLE_SCREEN_BUFFER_INFO before{};
  const bool known = GetConsoleScreenBufferInfo(host_.output, &before);
  DWORD written = 0;
  WriteConsoleW(host_.output, L"\n", 1, &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO after{};
  if (known && GetConsoleScreenBufferInfo(host_.output, &after))
    SetConsoleCursorPosition(host_.output, COORD{before.dwCursorPosition.X, after.dwCursorPosition.Y});
}

void WindowsConsoleIo::write(std::string_view text) {
  if (!host_.present()) {
    // No console: the text goes to standard error, uncoloured.
    std::string bytes;
    for (const char byte : text)
      if (byte != '\r') bytes += byte;
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
    return;
  }
  std::fflush(stdout);
  {
    ConsoleLock lock;
    if (!lock.may_write()) return;
    SetConsoleTextAttribute(host_.output, coloured_ ? attr_ : host_.attributes);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::wstring glyphs = console_glyphs(text.substr(start, end - start), "\r\a\b");
      DWORD written = 0;
      if (!glyphs.empty())
        WriteConsoleW(host_.output, glyphs.data(), static_cast<DWORD>(glyphs.size()), &written, nullptr);
      if (end == text.size()) break;
      line_feed();
      start = end + 1;
    }
  }
  screen_.stream_written();
}

void WindowsConsoleIo::write_standard_output(std::string_view text) {
  const HANDLE standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (host_.present() && standard_output != INVALID_HANDLE_VALUE && GetConsoleMode(standard_output, &mode)) {
    // Standard output on the console: the console's own colours, and its
    // line feed goes back to the first column, as CR LF would.
    std::fflush(stdout);
    {
      ConsoleLock lock;
      if (!lock.may_write()) return;
      SetConsoleTextAttribute(standard_output, host_.attributes);
      const std::wstring glyphs = console_glyphs(text, "\n\r\a\b\t");
      DWORD written = 0;
      WriteConsoleW(standard_output, glyphs.data(), static_cast<DWORD>(glyphs.size()), &written, nullptr);
    }
    screen_.stream_written();
    return;
  }
  // Redirected: the bytes in text mode, each "\n" as CR LF.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace tl
