#pragma once
// The virtual machine's keyboard and mouse: a script of keys and mouse
// actions that a test writes before the run.

#include <deque>

#include "dos/keyboard.h"

namespace tl {

// Thrown when the program waits for a key that the script does not hold.
struct KeyScriptExhausted {};

struct ScriptedInput {
  // Pause: the user stops typing here, so the keys after it are not yet in
  // the keyboard buffer when the program empties it.
  enum class Kind { Key, MouseMove, MouseRelease, Pause } kind = Kind::Key;
  KeyCode key = 0;
  int rows = 0;  // mouse movement, in cells
  int columns = 0;
  int button = 0;  // 0 left, 1 right
  // A release on a cell (rows and columns above are the cell), as a host
  // that knows where its pointer is reports it.
  bool at_cell = false;
};

class VirtualKeyboard : public Keyboard {
 public:
  std::deque<ScriptedInput> script;
  bool mouse_installed = true;
  bool mouse_reporting = false;
  MouseStatus mouse;

  bool key_waiting() override;
  KeyCode read_key() override;
  void flush() override;
  void wait_for_input() override;
  bool mouse_reset() override { return mouse_installed; }
  void set_mouse_position(int row, int column) override;
  MouseStatus mouse_status() override;
  void set_mouse_reporting(bool on) override { mouse_reporting = on; }

 private:
  void apply_mouse(const ScriptedInput& input);
  // A scripted mouse action came before the keys that follow it: until the
  // program has looked at the mouse, the next key is not there yet.
  bool mouse_unseen_ = false;
};

}  // namespace tl
