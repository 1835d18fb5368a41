#pragma once
// The DOS machine on a POSIX host with a terminal: the screen is the
// terminal's top-left 80 x 25 cells, the keyboard its raw input, the drive
// a host directory, the environment the process's own.

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/shared/host_dos.h"
#include "dos/machine.h"
#include "host/posix/console_io.h"
#include "host/posix/keyboard.h"
#include "host/posix/screen.h"
#include "host/posix/terminal_output.h"

namespace tl {

class TerminalMachine;

class TerminalDos : public HostDos {
 public:
  explicit TerminalDos(TerminalMachine& machine);

  void require_full_screen() override;

 private:
  TerminalMachine& machine_;
};

class TerminalMachine : public Machine {
 public:
  TerminalMachine();
  ~TerminalMachine() override;

  bool has_terminal() const { return terminal_ >= 0; }
  // The terminal's size in cells, 0 when it cannot tell.
  void terminal_size(int& rows, int& columns) const;
  // Keys arrive one by one, unechoed, from here on.
  void enter_raw_mode();
  // A full screen starts on a terminal of this size: raw mode, and the rows
  // it shows.
  void take_screen(int rows, int columns);
  // Shows what is still to be shown and gives the terminal back as it was
  // found: mode, cursor, colours, mouse reporting. A run that ends with a
  // fault after it drew a screen clears it first, as the end of a run does,
  // so that the message does not stand inside a window.
  void finish(bool clear_drawn_screen = false);
  // The line to say after a run whose new PATH no wrapper will carry, when
  // standard error is a terminal; else empty.
  std::string wrapper_hint();

 private:
  void act_on_signals();

  int terminal_;
  termios original_{};
  termios raw_mode_{};
  bool raw_ = false;
  bool finished_ = false;
  TerminalOutput output_;
  TerminalScreen screen_;
  TerminalConsoleIo console_;
  TerminalKeyboard keyboard_;
  TerminalDos dos_;

 public:
  void write_message(std::string_view line) const { dos_.write_message(line); }
};

}  // namespace tl
