#pragma once
// What goes to the terminal: one buffer of bytes, written at once, and the
// colours (the pen) the terminal is set to, so that only changes are sent.

#include <string>
#include <string_view>

#include "dos/screen.h"

namespace tl {

// Terminal colours: an xterm colour index 0-15, or -1 for the terminal's own
// default colour.
struct Pen {
  int foreground = -1;
  int background = -1;
  bool blink = false;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// The xterm colour index of DOS colour 0-15 (DOS counts blue as 1, xterm red).
int xterm_colour(int dos_colour);
// How a cell is coloured on the terminal.
Pen pen_for(const Cell& cell);

class TerminalOutput {
 public:
  // `descriptor` -1 keeps the bytes for whoever calls `take`.
  explicit TerminalOutput(int descriptor) : descriptor_(descriptor) {}

  void append(std::string_view bytes) { buffer_ += bytes; }
  // A code page 437 byte as its glyph.
  void glyph(std::uint8_t byte);
  // Sends the SGR that changes the terminal's colours to `pen`.
  void set_pen(const Pen& pen);
  bool pen_is_default() const { return pen_known_ && pen_ == Pen{}; }
  // Forgets the colours, as after a reset the terminal did itself.
  void reset_pen() {
    pen_ = Pen{};
    pen_known_ = true;
  }

  // Writes the buffer in one write (retrying a short one).
  void flush();
  // The bytes not yet written, which the buffer gives up.
  std::string take_unwritten();
  int descriptor() const { return descriptor_; }
  // Whether any byte went to the terminal yet.
  bool sent_anything() const { return sent_anything_; }

 private:
  int descriptor_;
  bool sent_anything_ = false;
  std::string buffer_;
  Pen pen_;
  bool pen_known_ = false;
};

}  // namespace tl
