#include "host/windows/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/shared/code_page_437.h"
#include "host/windows/give_back.h"
#include "host/shared/full_screen.h"
#include "host/shared/command_line.h"
#include "host/shared/wrapper_hint.h"

namespace tl {

namespace {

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

// --- DOS services ----------------------------------------------------------

namespace {

// The folder the help file was installed in: beside the program, or where
// the build put it relative to the program's own file.
std::filesystem::path installed_help_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  return (std::filesystem::path(name).parent_path() / TRELVANE_HELP_FROM_PROGRAM).lexically_normal();
}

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
    : HostDos(process_environment(), environment_setting, true, installed_help_folder()),
      machine_(machine) {}

void ConsoleDos::require_full_screen() {
  HostScreen screen{"console", "console window", machine_.has_console()};
  if (screen.present) machine_.window_size(screen.rows, screen.columns);
  require_full_host_screen(*this, screen);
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
  install_give_back(host_);
  // The console's own line ends and wrapping, which the console output
  // relies on.
  DWORD mode = host_.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  mode &= ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN);
  if (mode != host_.output_mode) SetConsoleMode(host_.output, mode);
}

ConsoleMachine::~ConsoleMachine() {
  finish();
  if (!host_.present()) return;
  remove_give_back();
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

std::string ConsoleMachine::wrapper_hint() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) ? wrapper_hint_text(dos_) : "";
}

void ConsoleMachine::finish(bool clear_drawn_screen) {
  std::fflush(stdout);
  if (!host_.present() || finished_) return;
  finished_ = true;
  if (clear_drawn_screen && screen_was_drawn())
    console_.clear_screen();
  else
    screen_.present();
  keyboard_.set_mouse_reporting(false);
  ConsoleLock lock;
  if (lock.may_write()) restore_console(host_);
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
