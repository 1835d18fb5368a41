#pragma once
// The DOS machine on Windows with a console: the screen is the top-left
// 80 x 25 cells of the console's visible window, the keyboard its input
// events, the drive a host folder, the environment the process's own.

#include <string>
#include <vector>

#include "host/windows/console_handles.h"
#include "host/windows/console_io.h"
#include "host/windows/keyboard.h"
#include "host/windows/screen.h"
#include "host/shared/host_dos.h"
#include "dos/machine.h"

namespace tl {

class ConsoleMachine;

class ConsoleDos : public HostDos {
 public:
  explicit ConsoleDos(ConsoleMachine& machine);

  void require_full_screen() override;

 protected:
  void describe_for_command_processor(CommandProcessorHost& host) override;
  std::optional<std::string> wrapper_path() override;

 private:
  ConsoleMachine& machine_;
};

class ConsoleMachine : public Machine {
 public:
  ConsoleMachine();
  ~ConsoleMachine() override;

  bool has_console() const { return host_.present(); }
  // The size of the console's visible window in cells, 0 when it cannot tell.
  void window_size(int& rows, int& columns) const;
  // A screen runs from here on: keys are read as events.
  void take_console();
  // Shows what is still to be shown and gives the console back as it was
  // found: input and output modes, cursor, attributes, quick edit. A run
  // that ends with a fault after it drew a screen clears it first, as the
  // end of a run does, so that the message does not stand inside a window.
  void finish(bool clear_drawn_screen = false);
  // The line to say after a run whose new PATH no wrapper will carry, when
  // standard error is a console; else empty.
  std::string wrapper_hint();
  // The words of the command line after the program's name, in code page
  // 437; in a run of tl.cmd's, those that tl.cmd handed over.
  std::vector<std::string> command_words() const;

 private:
  ConsoleHost host_;
  bool finished_ = false;
  ConsoleScreen screen_;
  WindowsConsoleIo console_;
  ConsoleKeyboard keyboard_;
  ConsoleDos dos_;

 public:
  void write_message(std::string_view line) const { dos_.write_message(line); }
};

// Text from the host (UTF-16) as DOS text in code page 437; a character
// code page 437 lacks becomes "?".
std::string dos_text(std::wstring_view text);

// A message line (host text, UTF-8) in a code page, for a standard error
// that is not the console; a character the page lacks becomes its nearest
// or "?".
std::string code_page_message(std::string_view line, unsigned int code_page);

}  // namespace tl
