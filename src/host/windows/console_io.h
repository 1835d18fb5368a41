#pragma once
// The C library's console I/O on the Windows console: the console writes at
// the cursor in the console colour, under the console lock; standard output
// is the process's own, on the console in its colours or redirected as text.
// Without a console the console writes go to standard error.

#include <string_view>

#include "dos/console_io.h"
#include "host/windows/console_handles.h"
#include "host/windows/screen.h"

namespace tl {

class WindowsConsoleIo : public ConsoleIo {
 public:
  WindowsConsoleIo(ConsoleScreen& screen, const ConsoleHost& host)
      : screen_(screen), host_(host), attr_(static_cast<unsigned char>(host.attributes & 0x7F)) {}

  void clear_screen() override;
  void set_text_colour(int colour) override;
  void write(std::string_view text) override;
  void write_standard_output(std::string_view text) override;

 private:
  void line_feed();
  ConsoleScreen& screen_;
  const ConsoleHost& host_;
  unsigned char attr_;
  bool coloured_ = false;
};

}  // namespace tl
