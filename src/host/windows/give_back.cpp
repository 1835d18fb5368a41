// Giving the console back, however the program ends: by its own end
// (ConsoleMachine::finish), by Ctrl+C or Ctrl+Break or the console closing
// (the control handler, which runs in a thread of its own), or by an
// unhandled exception or an abort (on the thread that caused it). All of
// them give the console back through here, once, under the console lock.

#include "host/windows/give_back.h"

#include <atomic>
#include <csignal>

namespace tl {

namespace {

const ConsoleHost* restore_host = nullptr;
std::atomic<bool> screen_drawn{false};

// The program ends without its own end: a screen it drew is cleared, as
// the end of a run leaves it, and nothing is written after.
void give_back_for_good() {
  ConsoleLock lock;
  if (!lock.holds()) return;
  remove_files_being_written();
  if (lock.may_write() && restore_host) {
    if (screen_drawn) blank_console_window(*restore_host);
    restore_console(*restore_host);
    lock.give_up_console();
  }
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
    case CTRL_SHUTDOWN_EVENT: give_back_for_good(); break;
    default: break;
  }
  return FALSE;  // the system ends the process
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  give_back_for_good();
  return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int) { give_back_for_good(); }

}  // namespace

void install_give_back(const ConsoleHost& host) {
  prepare_console_lock();
  screen_drawn = false;
  restore_host = &host;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  SetUnhandledExceptionFilter(on_crash);
  std::signal(SIGABRT, on_abort);
}

void remove_give_back() {
  {
    ConsoleLock lock;
    restore_host = nullptr;
  }
  SetConsoleCtrlHandler(on_console_event, FALSE);
  std::signal(SIGABRT, SIG_DFL);
}

void restore_console(const ConsoleHost& host) {
  SetConsoleMode(host.input, host.input_mode);
  SetConsoleMode(host.output, host.output_mode);
  SetConsoleCursorInfo(host.output, &host.cursor);
  SetConsoleTextAttribute(host.output, host.attributes);
}

void blank_console_window(const ConsoleHost& host) {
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

void note_screen_drawn() { screen_drawn = true; }
bool screen_was_drawn() { return screen_drawn; }

}  // namespace tl
