#include "host/windows/console_machine.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/shared/code_page_437.h"
#include "host/shared/command_line.h"

namespace tl {

namespace {

// --- Giving the console back -------------------------------------------------
// The Ctrl+C handler runs in a thread of its own, an unhandled exception on
// the thread that caused it; both give the console back through here, once.

CRITICAL_SECTION console_section;
bool section_ready = false;
bool given_back = false;
const ConsoleHost* restore_host = nullptr;
std::atomic<bool> screen_drawn{false};

void blank_window(const ConsoleHost& host) {
  ConsoleWindow window;
  if (!console_window(host.output, window)) return;
  DWORD done = 0;
  for (int row = 0; row < window.rows; ++row) {
    const COORD at{static_cast<SHORT>(window.left), static_cast<SHORT>(window.top + row)};
    FillConsoleOutputCharacterW(host.output, L' ', static_cast<DWORD>(window.columns), at, &done);
    FillConsoleOutputAttribute(host.output, host.attributes, static_cast<DWORD>(window.columns), at, &done);
  }
  SetConsoleCursorPosition(host.output, COORD{static_cast<SHORT>(window.left), static_cast<SHORT>(window.top)});
}

void restore_console(const ConsoleHost& host) {
  SetConsoleMode(host.input, host.input_mode);
  SetConsoleMode(host.output, host.output_mode);
  SetConsoleCursorInfo(host.output, &host.cursor);
  SetConsoleTextAttribute(host.output, host.attributes);
}

// The program ends without its own end: a screen it drew is cleared, as
// `end_run` leaves it, and nothing is written after.
void give_back_for_good() {
  if (!section_ready) return;
  EnterCriticalSection(&console_section);
  remove_files_being_written();
  if (!given_back && restore_host) {
    if (screen_drawn) blank_window(*restore_host);
    restore_console(*restore_host);
    given_back = true;
  }
  LeaveCriticalSection(&console_section);
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Ends the program as the system's own handler would, with the same
      // exit code (wine's would end it with 0).
      give_back_for_good();
      ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      give_back_for_good();
      break;
    default:
      break;
  }
  return FALSE;  // the system ends the process
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  give_back_for_good();
  return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int) { give_back_for_good(); }

HANDLE open_console_handle(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

ConsoleHost open_console() {
  ConsoleHost host;
  host.output = open_console_handle(L"CONOUT$");
  host.input = open_console_handle(L"CONIN$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (host.output == INVALID_HANDLE_VALUE || host.input == INVALID_HANDLE_VALUE ||
      !GetConsoleScreenBufferInfo(host.output, &info) || !GetConsoleMode(host.input, &host.input_mode) ||
      !GetConsoleMode(host.output, &host.output_mode)) {
    if (host.output != INVALID_HANDLE_VALUE) CloseHandle(host.output);
    if (host.input != INVALID_HANDLE_VALUE) CloseHandle(host.input);
    return ConsoleHost{};
  }
  host.attributes = info.wAttributes;
  if (!GetConsoleCursorInfo(host.output, &host.cursor)) host.cursor = CONSOLE_CURSOR_INFO{25, TRUE};
  return host;
}

std::optional<std::wstring> host_variable(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring value(length, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), length);
  if (got == 0 || got >= length) return std::nullopt;
  value.resize(got);
  if (value.empty()) return std::nullopt;
  return value;
}

std::string utf8_text(std::wstring_view text) {
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
  return bytes;
}

}  // namespace

// --- Shared by the console files ---------------------------------------------

ConsoleLock::ConsoleLock() : held_(section_ready) {
  if (!section_ready) return;
  EnterCriticalSection(&console_section);
  held_ = !given_back;
}

ConsoleLock::~ConsoleLock() {
  if (section_ready) LeaveCriticalSection(&console_section);
}

void note_screen_drawn() { screen_drawn = true; }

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

std::string dos_text(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t unit : text) {
    const auto character = static_cast<char32_t>(unit);
    if (character < 0x80) {
      bytes += static_cast<char>(character);
    } else if (const auto byte = cp437_byte(character)) {
      bytes += static_cast<char>(*byte);
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

// --- Console ---------------------------------------------------------------

void ConsoleText::clear_screen() {
  if (!host_.present()) return;
  std::fflush(stdout);
  {
    ConsoleLock lock;
    if (!lock.held()) return;
    blank_window(host_);
  }
  screen_.cleared();
}

void ConsoleText::set_text_colour(int colour) {
  attr_ = console_attribute(attr_, colour);
  coloured_ = true;
}

// "\n" alone: one row down, the column kept. The console's own line feed
// also goes back to the first column, and scrolls at the buffer's end.
void ConsoleText::line_feed() {
  CONSOLE_SCREEN_BUFFER_INFO before{};
  const bool known = GetConsoleScreenBufferInfo(host_.output, &before);
  DWORD written = 0;
  WriteConsoleW(host_.output, L"\n", 1, &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO after{};
  if (known && GetConsoleScreenBufferInfo(host_.output, &after))
    SetConsoleCursorPosition(host_.output, COORD{before.dwCursorPosition.X, after.dwCursorPosition.Y});
}

void ConsoleText::write(std::string_view text) {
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
    if (!lock.held()) return;
    SetConsoleTextAttribute(host_.output, coloured_ ? attr_ : host_.attributes);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::wstring glyphs = console_glyphs(text.substr(start, end - start), "\r\a\b");
      DWORD written = 0;
      if (!glyphs.empty()) WriteConsoleW(host_.output, glyphs.data(), static_cast<DWORD>(glyphs.size()), &written, nullptr);
      if (end == text.size()) break;
      line_feed();
      start = end + 1;
    }
  }
  screen_.stream_written();
}

void ConsoleText::write_standard_output(std::string_view text) {
  const HANDLE standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (host_.present() && standard_output != INVALID_HANDLE_VALUE && GetConsoleMode(standard_output, &mode)) {
    // Standard output on the console: the console's own colours, and its
    // line feed goes back to the first column, as CR LF would.
    std::fflush(stdout);
    {
      ConsoleLock lock;
      if (!lock.held()) return;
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

// --- DOS services ----------------------------------------------------------

namespace {

std::vector<std::string> process_environment() {
  std::vector<std::string> environment;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return environment;
  for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
    // "=C:=C:\..." and its kind are the command processor's notes of the
    // current folders, no variables.
    if (entry[0] == L'=') continue;
    environment.push_back(dos_text(entry));
  }
  FreeEnvironmentStringsW(block);
  return environment;
}

// A setting in UTF-8, as paths from it are read (path_from_host_text).
std::optional<std::string> environment_setting(const char* name) {
  const std::wstring wide_name(name, name + std::strlen(name));
  const auto value = host_variable(wide_name.c_str());
  return value ? std::optional<std::string>(utf8_text(*value)) : std::nullopt;
}

}  // namespace

// Windows tells variables apart without regard to case: the PATH is often
// spelled "Path".
ConsoleDos::ConsoleDos(ConsoleMachine& machine)
    : HostDos(process_environment(), environment_setting, environment_setting("USERPROFILE"), true),
      machine_(machine) {}

void ConsoleDos::require_full_screen() {
  if (!machine_.has_console())
    fail("tl: this screen needs a console of at least 80 columns and 25 rows, and there is none");
  int rows = 0;
  int columns = 0;
  machine_.window_size(rows, columns);
  if ((rows > 0 && rows < Screen::rows) || (columns > 0 && columns < Screen::columns))
    fail("tl: this screen needs a console window of at least 80 columns and 25 rows; this one has " +
         std::to_string(columns) + " columns and " + std::to_string(rows) + " rows");
  machine_.take_console();
}

// --- The machine -----------------------------------------------------------

ConsoleMachine::ConsoleMachine()
    : Machine(screen_, console_, keyboard_, dos_),
      host_(open_console()),
      screen_(host_),
      console_(screen_, host_),
      keyboard_(screen_, host_),
      dos_(*this) {
  if (!host_.present()) return;
  if (!section_ready) {
    InitializeCriticalSection(&console_section);
    section_ready = true;
  }
  given_back = false;
  screen_drawn = false;
  restore_host = &host_;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  SetUnhandledExceptionFilter(on_crash);
  std::signal(SIGABRT, on_abort);
  // The console's own line ends and wrapping, which the console output
  // relies on.
  DWORD mode = host_.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  mode &= ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN);
  if (mode != host_.output_mode) SetConsoleMode(host_.output, mode);
}

ConsoleMachine::~ConsoleMachine() {
  finish();
  if (!host_.present()) return;
  {
    ConsoleLock lock;
    restore_host = nullptr;
  }
  SetConsoleCtrlHandler(on_console_event, FALSE);
  std::signal(SIGABRT, SIG_DFL);
  CloseHandle(host_.input);
  CloseHandle(host_.output);
}

void ConsoleMachine::window_size(int& rows, int& columns) const {
  ConsoleWindow window;
  rows = columns = 0;
  if (host_.present() && console_window(host_.output, window)) {
    rows = window.rows;
    columns = window.columns;
  }
}

void ConsoleMachine::take_console() { keyboard_.take_input(); }

void ConsoleMachine::finish(bool clear_drawn_screen) {
  std::fflush(stdout);
  if (!host_.present() || finished_) return;
  finished_ = true;
  if (clear_drawn_screen && screen_drawn)
    console_.clear_screen();
  else
    screen_.present();
  keyboard_.set_mouse_reporting(false);
  ConsoleLock lock;
  if (lock.held()) restore_console(host_);
}

// tl.cmd cannot hand its arguments on through a command line without cmd
// reading them a second time, which would run an "&" that the user escaped.
// It hands them over in TRELVANE_ARGUMENTS instead, as the text after the
// program's name.
std::vector<std::string> ConsoleMachine::command_words() const {
  if (const auto arguments = host_variable(L"TRELVANE_ARGUMENTS")) return command_line_words(dos_text(*arguments));
  const std::string line = dos_text(GetCommandLineW());
  return command_line_words(command_tail(line));
}

}  // namespace tl
