#include "host/windows/keyboard.h"

#include <array>

#include "host/windows/give_back.h"
#include "dos/dos_services.h"
#include "host/shared/keystroke.h"

namespace tl {

namespace {

[[noreturn]] void cannot_read() { throw ProgramExit{exit_code_surroundings, "tl: the console cannot be read"}; }

int shift_keys_of(DWORD control_state) {
  int keys = 0;
  if (control_state & SHIFT_PRESSED) keys |= shift_held;
  if (control_state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) keys |= ctrl_held;
  if (control_state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) keys |= alt_held;
  return keys;
}

// A digit of the keypad pressed with Alt is part of a character typed as
// its number, which comes when Alt is let go; the grey cursor keys are not.
bool is_alt_number_digit(const KEY_EVENT_RECORD& event) {
  if (!(event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) || (event.dwControlKeyState & ENHANCED_KEY))
    return false;
  const WORD code = event.wVirtualScanCode;
  return code >= 0x47 && code <= 0x52 && code != 0x4A && code != 0x4E;
}

constexpr DWORD left_button = FROM_LEFT_1ST_BUTTON_PRESSED;
constexpr DWORD right_button = RIGHTMOST_BUTTON_PRESSED;

}  // namespace

void ConsoleKeyboard::queue_event(const INPUT_RECORD& record) {
  switch (record.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
      std::optional<KeyCode> key;
      if (event.bKeyDown && !is_alt_number_digit(event)) {
        key = keystroke_code({static_cast<std::uint8_t>(event.wVirtualScanCode & 0xFF),
                              static_cast<char32_t>(event.uChar.UnicodeChar), shift_keys_of(event.dwControlKeyState)});
      } else if (event.wVirtualKeyCode == VK_MENU && event.uChar.UnicodeChar != 0) {
        // A character typed as Alt and its number on the keypad arrives
        // when Alt is let go.
        key = keystroke_code({0, static_cast<char32_t>(event.uChar.UnicodeChar), 0});
      }
      if (key)
        for (WORD repeat = 0; repeat < (event.wRepeatCount ? event.wRepeatCount : 1); ++repeat) queue_key(*key);
      break;
    }
    case MOUSE_EVENT: {
      if (!reporting_) break;
      const MOUSE_EVENT_RECORD& event = record.Event.MouseEvent;
      if (event.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) break;
      int row = 0;
      int column = 0;
      screen_.cell_of(event.dwMousePosition.Y, event.dwMousePosition.X, row, column);
      const DWORD released = buttons_ & ~event.dwButtonState;
      buttons_ = event.dwButtonState;
      if (released & left_button) mouse().button_released(0, row, column);
      if (released & right_button) mouse().button_released(1, row, column);
      if (!(released & (left_button | right_button))) mouse().pointer_at(row, column);
      break;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
      screen_.redraw_all();
      screen_.present();
      break;
    default: break;
  }
}

void ConsoleKeyboard::take_host_input(Wait wait) {
  if (!host_.present()) {
    if (wait == Wait::ForInput) throw ProgramExit{exit_code_surroundings, "tl: no console to read keys from"};
    return;
  }
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(host_.input, &waiting)) cannot_read();
    if (waiting == 0 && (wait == Wait::No || input_pending())) return;
    std::array<INPUT_RECORD, 64> records;
    DWORD count = 0;
    if (!ReadConsoleInputW(host_.input, records.data(), static_cast<DWORD>(records.size()), &count)) cannot_read();
    for (DWORD i = 0; i < count; ++i) queue_event(records[i]);
  }
}

bool ConsoleKeyboard::mouse_reset() { return host_.present(); }

void ConsoleKeyboard::set_input_mode() {
  ConsoleLock lock;
  if (!lock.may_write()) return;
  // The quick-edit setting stays as the console had it (the console tells
  // it, with the extended flags) unless the mouse is read: the console's
  // selection would take the mouse's events for itself.
  DWORD mode = host_.input_mode;
  mode &= ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT);
  mode |= ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
  if (reporting_)
    mode = (mode & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE)) | ENABLE_EXTENDED_FLAGS | ENABLE_MOUSE_INPUT;
  SetConsoleMode(host_.input, mode);
}

void ConsoleKeyboard::take_input() {
  if (!host_.present() || taken_) return;
  taken_ = true;
  set_input_mode();
}

void ConsoleKeyboard::set_mouse_reporting(bool on) {
  if (!host_.present() || on == reporting_) return;
  reporting_ = on;
  buttons_ = 0;
  if (taken_ || on) {
    taken_ = true;
    set_input_mode();
  }
}

}  // namespace tl
