#include "host/virtual/keyboard.h"

namespace tl {

bool VirtualKeyboard::key_waiting() {
  return !mouse_unseen_ && !script.empty() && script.front().kind == ScriptedInput::Kind::Key;
}

KeyCode VirtualKeyboard::read_key() {
  for (;;) {
    if (script.empty()) throw KeyScriptExhausted{};
    const ScriptedInput input = script.front();
    script.pop_front();
    if (input.kind == ScriptedInput::Kind::Key) return input.key;
    if (input.kind != ScriptedInput::Kind::Pause) apply_mouse(input);
  }
}

void VirtualKeyboard::flush() {
  while (!script.empty() && script.front().kind == ScriptedInput::Kind::Key) script.pop_front();
  if (!script.empty() && script.front().kind == ScriptedInput::Kind::Pause) script.pop_front();
}

void VirtualKeyboard::wait_for_input() {
  if (mouse_unseen_) return;
  if (script.empty()) throw KeyScriptExhausted{};
  if (script.front().kind == ScriptedInput::Kind::Key) return;
  const bool pause = script.front().kind == ScriptedInput::Kind::Pause;
  if (!pause) apply_mouse(script.front());
  script.pop_front();
  mouse_unseen_ = !pause;
}

void VirtualKeyboard::set_mouse_position(int row, int column) {
  mouse.row = row;
  mouse.column = column;
}

MouseStatus VirtualKeyboard::mouse_status() {
  mouse_unseen_ = false;
  const MouseStatus status = mouse;
  mouse.left_releases = 0;
  mouse.right_releases = 0;
  mouse.left_release_row = -1;
  mouse.left_release_column = -1;
  return status;
}

void VirtualKeyboard::apply_mouse(const ScriptedInput& input) {
  if (!mouse_installed) return;
  if (input.kind == ScriptedInput::Kind::MouseMove) {
    mouse.row += input.rows;
    mouse.column += input.columns;
  } else if (input.button == 0) {
    ++mouse.left_releases;
    mouse.left_release_row = input.at_cell ? input.rows : -1;
    mouse.left_release_column = input.at_cell ? input.columns : -1;
  } else {
    ++mouse.right_releases;
  }
}

}  // namespace tl
