#pragma once
// The keyboard and mouse of the Windows console: its input events, the key
// presses made into BIOS key codes from their scan codes, characters and
// shift keys, and the mouse's events in the cells of the 80 x 25 area.

#include "host/windows/screen.h"
#include "host/shared/queued_keyboard.h"

struct _INPUT_RECORD;

namespace tl {

struct ConsoleHost;

class ConsoleKeyboard : public QueuedKeyboard {
 public:
  ConsoleKeyboard(ConsoleScreen& screen, const ConsoleHost& host)
      : QueuedKeyboard(screen), screen_(screen), host_(host) {}

  bool mouse_reset() override;
  void set_mouse_reporting(bool on) override;

  // A screen runs from here on: key events come as keys, never as escape
  // sequences, and a change of the window's size is reported.
  void take_input();
  bool mouse_reporting() const { return reporting_; }

 private:
  void take_host_input(Wait wait) override;
  void queue_event(const _INPUT_RECORD& record);
  void set_input_mode();

  ConsoleScreen& screen_;
  const ConsoleHost& host_;
  unsigned long buttons_ = 0;  // the buttons held at the last mouse event
  bool taken_ = false;
  bool reporting_ = false;
};

}  // namespace tl
