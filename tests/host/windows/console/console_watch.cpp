// console_watch FOLDER COMMAND...
//
// For the end-to-end tests under wine: runs COMMAND in this console and,
// while it runs, answers requests that appear in FOLDER (a host folder the
// test shares):
//   request-N   write cells-N: the cells of the window's top-left 80 x 25
//               as the console holds them, what the program drew, whatever
//               colours wine's terminal shows for them
//   mouse-N     holds "ROW COLUMN BUTTONS": put a mouse event at that cell
//               of the 80 x 25 area into the console's input (wine's console
//               reads no mouse from a terminal), then write mouse-N.done
// When COMMAND has ended it writes cells-final and ends with COMMAND's exit
// code. Each cell is "CCCC:AA", the UTF-16 character and the attribute in
// hexadecimal; a row is 80 cells and a line. console-start and
// console-final hold what the console was like before COMMAND and after it:
// the input and output modes, the cursor's size and visibility, and the
// attributes for new text. A Ctrl+C is COMMAND's; the watcher stays.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/shared/command_line.h"

namespace {

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Written beside its name and moved there, so that the test never reads half.
void publish(const std::wstring& path, const std::string& text) {
  const std::wstring temporary = path + L".part";
  {
    std::ofstream file(std::filesystem::path(temporary), std::ios::binary);
    file << text;
  }
  MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string cells(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  std::vector<CHAR_INFO> buffer(80 * 25);
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Top, static_cast<SHORT>(info.srWindow.Left + 79),
                    static_cast<SHORT>(info.srWindow.Top + 24)};
  ReadConsoleOutputW(output, buffer.data(), COORD{80, 25}, COORD{0, 0}, &region);
  std::string text;
  char cell[16];
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const CHAR_INFO& at = buffer[static_cast<std::size_t>(row * 80 + column)];
      std::snprintf(cell, sizeof cell, "%s%04X:%02X", column ? " " : "", static_cast<unsigned>(at.Char.UnicodeChar),
                    static_cast<unsigned>(at.Attributes & 0xFF));
      text += cell;
    }
    text += '\n';
  }
  return text;
}

void put_mouse(HANDLE input, HANDLE output, const std::string& request) {
  std::istringstream in(request);
  int row = 0, column = 0;
  unsigned long buttons = 0;
  in >> row >> column >> buttons;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwMousePosition =
      COORD{static_cast<SHORT>(info.srWindow.Left + column), static_cast<SHORT>(info.srWindow.Top + row)};
  record.Event.MouseEvent.dwButtonState = buttons;
  record.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  DWORD written = 0;
  WriteConsoleInputW(input, &record, 1, &written);
}

std::string console_state(HANDLE input, HANDLE output) {
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  GetConsoleMode(input, &input_mode);
  GetConsoleMode(output, &output_mode);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output, &cursor);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  char text[128];
  std::snprintf(text, sizeof text, "input %lX output %lX cursor %lu %s attributes %02X\n", input_mode, output_mode,
                cursor.dwSize, cursor.bVisible ? "visible" : "hidden", static_cast<unsigned>(info.wAttributes));
  return text;
}

bool take(const std::wstring& path, std::string& content) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  content = text.str();
  file.close();
  DeleteFileW(path.c_str());
  return true;
}

}  // namespace

int main() {
  const std::string line(tl::command_tail(GetCommandLineA()));
  const std::vector<std::string> words = tl::command_line_words(line);
  if (words.size() < 2) {
    std::fprintf(stderr, "usage: console_watch FOLDER COMMAND...\n");
    return 2;
  }
  const std::wstring folder = wide(words[0]) + L"\\";
  // The command as it was written after the folder.
  std::string rest(tl::command_tail(line.substr(line.find_first_not_of(" \t"))));
  std::wstring command = wide(rest.substr(rest.find_first_not_of(" \t")));

  const HANDLE input = open_console(L"CONIN$");
  const HANDLE output = open_console(L"CONOUT$");
  publish(folder + L"console-start", console_state(input, output));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "console_watch: cannot run the command\n");
    return 2;
  }
  // Set only now, so that COMMAND does not inherit it.
  SetConsoleCtrlHandler(nullptr, TRUE);
  for (int next_request = 1, next_mouse = 1;;) {
    const bool ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
    std::string content;
    while (take(folder + L"request-" + std::to_wstring(next_request), content)) {
      publish(folder + L"cells-" + std::to_wstring(next_request), cells(output));
      ++next_request;
    }
    while (take(folder + L"mouse-" + std::to_wstring(next_mouse), content)) {
      put_mouse(input, output, content);
      publish(folder + L"mouse-" + std::to_wstring(next_mouse) + L".done", "");
      ++next_mouse;
    }
    if (ended) break;
  }
  publish(folder + L"console-final", console_state(input, output));
  publish(folder + L"cells-final", cells(output));
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
