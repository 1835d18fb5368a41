#pragma once
// One DOS machine as the program sees it: the screen, the console, the
// keyboard with the mouse, and the DOS services.

#include "dos/console_io.h"
#include "dos/dos_services.h"
#include "dos/keyboard.h"
#include "dos/screen.h"

namespace tl {

class Machine {
 public:
  Machine(Screen& screen, ConsoleIo& console, Keyboard& keyboard, DosServices& dos)
      : screen_(screen), console_(console), keyboard_(keyboard), dos_(dos) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  virtual ~Machine() = default;

  Screen& screen() { return screen_; }
  ConsoleIo& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }
  DosServices& dos() { return dos_; }

 private:
  Screen& screen_;
  ConsoleIo& console_;
  Keyboard& keyboard_;
  DosServices& dos_;
};

}  // namespace tl
