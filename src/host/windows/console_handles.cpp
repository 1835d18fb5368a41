#include "host/windows/console_handles.h"

#include "host/shared/code_page_437.h"

namespace tl {

namespace {

CRITICAL_SECTION console_section;
bool section_ready = false;
bool given_up = false;

}  // namespace

void prepare_console_lock() {
  if (!section_ready) {
    InitializeCriticalSection(&console_section);
    section_ready = true;
  }
  given_up = false;
}

ConsoleLock::ConsoleLock() : holds_(section_ready), may_write_(section_ready) {
  if (!section_ready) return;
  EnterCriticalSection(&console_section);
  may_write_ = !given_up;
}

ConsoleLock::~ConsoleLock() {
  if (holds_) LeaveCriticalSection(&console_section);
}

void ConsoleLock::give_up_console() {
  given_up = true;
  may_write_ = false;
}

bool console_window(HANDLE output, ConsoleWindow& window) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return false;
  window.top = info.srWindow.Top;
  window.left = info.srWindow.Left;
  window.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  window.columns = info.srWindow.Right - info.srWindow.Left + 1;
  window.buffer_rows = info.dwSize.Y;
  window.buffer_columns = info.dwSize.X;
  return true;
}

std::wstring console_glyphs(std::string_view text, std::string_view controls) {
  std::wstring glyphs;
  glyphs.reserve(text.size());
  for (const char byte : text) {
    if (controls.find(byte) != std::string_view::npos)
      glyphs += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    else
      glyphs += static_cast<wchar_t>(cp437_glyph(static_cast<std::uint8_t>(byte)));
  }
  return glyphs;
}

}  // namespace tl
