#pragma once
// The C library's console I/O on a terminal: the console writes at the
// cursor in the console colour, through the terminal's output; standard
// output is the process's own. Without a terminal the console writes go to
// standard error as UTF-8.

#include <string_view>

#include "dos/console_io.h"
#include "host/posix/screen.h"
#include "host/posix/terminal_output.h"

namespace tl {

class TerminalConsoleIo : public ConsoleIo {
 public:
  TerminalConsoleIo(TerminalOutput& output, TerminalScreen& screen, bool terminal)
      : output_(output), screen_(screen), terminal_(terminal) {}

  void clear_screen() override;
  void set_text_colour(int colour) override;
  void write(std::string_view text) override;
  void write_standard_output(std::string_view text) override;

 private:
  TerminalOutput& output_;
  TerminalScreen& screen_;
  bool terminal_;
  unsigned char attr_ = attr(Colour::LightGrey);
  bool coloured_ = false;
};

}  // namespace tl
