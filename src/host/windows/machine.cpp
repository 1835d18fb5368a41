#include "host/windows/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/shared/code_page_437.h"
#include "host/windows/cmd_handoff.h"
#include "host/windows/give_back.h"
#include "host/shared/full_screen.h"
#include "host/shared/command_line.h"
#include "host/shared/wrapper_hint.h"

namespace tl {

namespace {

HANDLE open_console_handle(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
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
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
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
  constexpr std::string_view undo = "TRELVANE_UNDO=";
  for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
    // "=C:=C:\..." and its kind are the command processor's notes of the
    // current folders, no variables.
    if (entry[0] == L'=') continue;
    std::string text = dos_text(entry);
    // tl.cmd keeps the undo state in a form cmd leaves alone, after a "."
    // that keeps the variable set when there is no state yet.
    if (text.compare(0, undo.size(), undo) == 0)
      text = std::string(undo) + state_from_cmd(std::string_view(text).substr(std::min(undo.size() + 1, text.size())));
    environment.push_back(std::move(text));
  }
  FreeEnvironmentStringsW(block);
  return environment;
}

// Host text (UTF-8) as UTF-16.
std::wstring wide_text(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The code page cmd reads and writes files in: the console's, or the OEM
// one without a console.
UINT caller_code_page() {
  const UINT page = GetConsoleOutputCP();
  return page != 0 ? page : CP_OEMCP;
}

// Host text in the caller's code page; none when a character has no place
// there (no best fit: "Ł" must not become "L").
std::optional<std::string> caller_code_page_text(std::string_view text) {
  const std::wstring wide = wide_text(text);
  if (wide.empty()) return std::string();
  const UINT page = caller_code_page();
  // UTF-7 and UTF-8 take no default character.
  const bool utf = page == CP_UTF8 || page == CP_UTF7;
  BOOL lost = FALSE;
  const DWORD flags = utf ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         utf ? nullptr : &lost);
  if (length <= 0 || lost) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(page, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                      utf ? nullptr : &lost);
  if (lost) return std::nullopt;
  return bytes;
}

// Text in the caller's code page as UTF-16.
std::wstring text_from_caller_code_page(std::string_view bytes) {
  if (bytes.empty()) return {};
  const UINT page = caller_code_page();
  const int length = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return wide;
}

// Code page 437 as host text.
std::string host_text_of_dos(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char byte : text) {
    const auto unit = static_cast<unsigned char>(byte);
    wide += static_cast<wchar_t>(unit < 0x80 ? char32_t{unit} : cp437_glyph(unit));
  }
  return utf8_text(wide);
}

// A run of tl.cmd's: the file it made for this run is there, and the undo
// state beside it.
bool tl_cmd_runs() {
  const auto batch = host_variable(L"TRELVANE_BATCH");
  if (!batch || !host_variable(L"TRELVANE_UNDO")) return false;
  const DWORD attributes = GetFileAttributesW(batch->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// What cmd echoed of tl.cmd's REM into the run's file, before the program
// answers there.
std::optional<std::string> echoed_tl_cmd_arguments() {
  const auto batch = host_variable(L"TRELVANE_BATCH");
  const HANDLE file = CreateFileW(batch->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // cmd's longest line, with the prompt and the REM around it.
  std::string echo(16 * 1024, '\0');
  DWORD got = 0;
  const bool read = ReadFile(file, echo.data(), static_cast<DWORD>(echo.size()), &got, nullptr);
  CloseHandle(file);
  if (!read) return std::nullopt;
  echo.resize(got);
  return echoed_arguments(echo);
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
// tl.cmd takes the hand-off: the program does the command processor's
// work for it, in cmd's form.
namespace {

// A message line as the console shows text: its own characters, whatever
// the console's code page, where standard error is the console; in the
// caller's code page where it is a file or a pipe.
void write_console_message(std::string_view line) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (error == nullptr || error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode)) {
    write_to_standard_error(code_page_message(line, caller_code_page()));
    return;
  }
  std::fflush(stderr);
  std::wstring wide = wide_text(line);
  wide += L"\r\n";
  DWORD written = 0;
  WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace

std::string code_page_message(std::string_view line, unsigned int code_page) {
  const std::wstring wide = wide_text(line);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string(line);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

ConsoleDos::ConsoleDos(ConsoleMachine& machine)
    : HostDos(process_environment(), environment_setting, true, installed_help_folder(), ShellForm::cmd),
      machine_(machine) {
  write_messages_with(&write_console_message);
}

// The PATH and the variables as Windows has them (the DOS text lost what
// code page 437 lacks), and what the caller's cmd can be handed.
void ConsoleDos::describe_for_command_processor(CommandProcessorHost& host) {
  const auto path = host_variable(L"PATH");
  host.current_path = path ? std::optional<std::string>(utf8_text(*path)) : std::nullopt;
  host.variable = [](const std::string& name) -> std::optional<std::string> {
    const auto value = host_variable(wide_text(name).c_str());
    return value ? std::optional<std::string>(utf8_text(*value)) : std::nullopt;
  };
  host.host_text = host_text_of_dos;
  host.dos_text = [](std::string_view text) { return tl::dos_text(wide_text(text)); };
  host.code_page_text = caller_code_page_text;
  host.delayed_expansion = host_variable(L"TRELVANE_DELAYED").has_value();
}

// tl.cmd reads the answer, and with it what undo restores, in the console's
// code page, in which the program writes the new PATH too: undo's steps and
// the PATH it compares with them are in that page. A PATH with a character
// the page lacks can be set in no other form; the DOS text stands in.
std::optional<std::string> ConsoleDos::wrapper_path() {
  const auto path = host_variable(L"PATH");
  if (!path) return std::nullopt;
  if (auto text = caller_code_page_text(utf8_text(*path))) return text;
  return tl::dos_text(*path);
}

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
// reading them a second time, which would run an "&" that the user escaped
// (cmd_handoff.h). It starts the program with none, and hands them over in
// its echo, or, where cmd echoes nothing (wine's), as the text after the
// program's name in TRELVANE_ARGUMENTS, or as one word for each batch
// parameter (TRELVANE_ARGUMENT_COUNT of them, TRELVANE_ARGUMENT_1 on) where
// that text held what cmd would run.
std::vector<std::string> ConsoleMachine::command_words() const {
  if (tl_cmd_runs()) {
    if (const auto echoed = echoed_tl_cmd_arguments())
      return command_line_words(dos_text(text_from_caller_code_page(*echoed)));
    if (const auto arguments = host_variable(L"TRELVANE_ARGUMENTS")) return command_line_words(dos_text(*arguments));
    std::vector<std::string> words;
    const auto count = host_variable(L"TRELVANE_ARGUMENT_COUNT");
    const int parameters = count ? std::min(_wtoi(count->c_str()), 4096) : 0;
    for (int parameter = 1; parameter <= parameters; ++parameter) {
      const std::wstring name = L"TRELVANE_ARGUMENT_" + std::to_wstring(parameter);
      words.push_back(dos_text(host_variable(name.c_str()).value_or(L"")));
    }
    return words;
  }
  const std::string line = dos_text(GetCommandLineW());
  return command_line_words(command_tail(line));
}

}  // namespace tl
