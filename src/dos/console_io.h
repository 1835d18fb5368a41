#pragma once
// The console I/O of the C library: the console writes at the cursor in the
// console colour, standard output is the ordinary redirectable stream.
// Each host writes it its own way: TerminalConsoleIo, WindowsConsoleIo
// (on the Windows console) and VirtualConsoleIo.

#include <string_view>

namespace tl {

class ConsoleIo {
 public:
  virtual ~ConsoleIo() = default;

  // Blanks the whole screen in the console colours; the cursor goes to the
  // top left corner.
  virtual void clear_screen() = 0;
  // Only bits 0-3 and 7 of the colour take effect; the background stays the
  // one found under the cursor when the program started.
  virtual void set_text_colour(int colour) = 0;
  // Console output: written at the cursor, nothing translated ("\n" one row
  // down, "\r" to the first column).
  virtual void write(std::string_view text) = 0;
  // Standard output in text mode, never coloured.
  virtual void write_standard_output(std::string_view text) = 0;
};

// The attribute the console colour setting makes of `colour`, on top of the
// attribute `current`: foreground and blink from the colour, background kept.
constexpr unsigned char console_attribute(unsigned char current, int colour) {
  return static_cast<unsigned char>((current & 0x70) | (colour & 0x8F));
}

}  // namespace tl
