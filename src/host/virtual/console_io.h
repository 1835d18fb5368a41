#pragma once
// The virtual machine's console I/O: the console writes into the screen's
// cells at the cursor, as DOS's console does, and scrolls at the bottom;
// standard output is kept as text for the test.

#include <string>
#include <string_view>

#include "dos/console_io.h"
#include "dos/screen.h"

namespace tl {

class VirtualConsoleIo : public ConsoleIo {
 public:
  VirtualConsoleIo(Screen& screen, TextAttr start_attr) : screen_(screen), attr_(start_attr & 0x7F) {}

  void clear_screen() override;
  void set_text_colour(int colour) override;
  void write(std::string_view text) override;
  void write_standard_output(std::string_view text) override { standard_output += text; }

  TextAttr attr() const { return attr_; }
  std::string standard_output;
  int beeps = 0;

 private:
  Tone tone() const { return coloured_ ? Tone::ConsoleForeground : Tone::Default; }
  void new_line();
  Screen& screen_;
  TextAttr attr_;
  bool coloured_ = false;
};

}  // namespace tl
