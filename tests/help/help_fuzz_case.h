#pragma once
// One run of the help display over arbitrary bytes, for the fuzz target and
// for the regression tests of the cases it found.
//
// The input: byte 0 picks the help category (low four bits) and the help
// window (high four bits) from the tables below; byte 1 gives the number of
// scripted keys (low six bits) and whether a mouse is there (bit 6); then
// one byte for each key, an index into the key table; the rest is PATH.HLP.
// F1 comes first, and after the scripted keys a few Esc to leave help.
//
// Besides not crashing, the run must leave the screen that called up help
// as it was: cells, cursor, hot keys, key queue, mouse mode, help category.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "help/help_display.h"
#include "help/help_settings.h"
#include "host/virtual/machine.h"
#include "kit/window_kit.h"

namespace tl::fuzz {

struct HelpWindowShape {
  int top, left, bottom, right;
  int style;  // a border style's code, good or bad
  bool title;
};

inline constexpr std::array<HelpWindowShape, 16> help_window_shapes = {{
    {1, 1, 23, 78, 0, 1},    // the program's
    {3, 8, 21, 71, 0, 1},    // the settings' first values
    {1, 1, 23, 61, 0, 1},    // too narrow for the page indicator
    {0, 0, 24, 79, 5, 1},    // no frame
    {10, 10, 12, 12, 0, 1},  // an interior of one cell
    {10, 10, 11, 11, 0, 1},  // too small for its frame
    {5, 5, 20, 70, 4, 0},    // half blocks
    {2, 2, 22, 77, 1, 1},
    {0, 0, 2, 79, 3, 1},   // one interior row
    {0, 0, 24, 0, 5, 0},   // one column
    {1, 1, 23, 78, 7, 1},  // a style that does not exist
    {20, 70, 24, 79, 2, 1},
    {1, 1, 23, 78, 0, 1},
    {1, 1, 23, 78, 0, 1},
    {1, 1, 23, 78, 1, 1},
    {0, 0, 24, 79, 0, 1},
}};

inline constexpr std::array<int, 16> help_categories = {1, 2, 3, 10, 11, 12, 13, 14, 0, -1, 4, 5, 6, 7, 300, 32767};

enum class Action { Key, MouseUp, MouseDown, MouseLeft, MouseRight, LeftButton, RightButton, Pause };

struct ScriptStep {
  Action action;
  KeyCode key;
};

inline constexpr std::array<ScriptStep, 32> help_script_steps = {{
    {Action::Key, key::PgUp},  {Action::Key, key::PgDn},  {Action::Key, key::Up},   {Action::Key, key::Down},
    {Action::Key, key::Left},  {Action::Key, key::Right}, {Action::Key, key::Home}, {Action::Key, key::End},
    {Action::Key, key::Enter}, {Action::Key, key::Esc},   {Action::Key, key::F1},   {Action::Key, key::Space},
    {Action::Key, 0x1E61},     {Action::Key, 0x1245},     {Action::Key, 0x326D},    {Action::Key, 0x1F53},
    {Action::Key, 0x1950},     {Action::Key, 0x2064},     {Action::Key, 0x0231},    {Action::Key, key::Tab},
    {Action::Key, key::F10},   {Action::Key, 0x0E08},     {Action::MouseUp, 0},     {Action::MouseDown, 0},
    {Action::MouseLeft, 0},    {Action::MouseRight, 0},   {Action::LeftButton, 0},  {Action::RightButton, 0},
    {Action::Pause, 0},        {Action::Pause, 0},        {Action::Key, 0x1C0A},    {Action::Key, 0x4E2B},
}};

inline void script_step(VirtualMachine& vm, const ScriptStep& step) {
  switch (step.action) {
    case Action::Key: vm.press(step.key); break;
    case Action::MouseUp: vm.move_mouse(-4, 0); break;
    case Action::MouseDown: vm.move_mouse(4, 0); break;
    case Action::MouseLeft: vm.move_mouse(0, -6); break;
    case Action::MouseRight: vm.move_mouse(0, 6); break;
    case Action::LeftButton: vm.release_mouse_button(0); break;
    case Action::RightButton: vm.release_mouse_button(1); break;
    case Action::Pause: vm.pause(); break;
  }
}

// Runs the case; false when help left the screen underneath changed.
inline bool run_help_fuzz_case(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return true;
  const HelpWindowShape& shape = help_window_shapes[data[0] >> 4];
  const int category = help_categories[data[0] & 0x0F];
  const std::size_t keys = data[1] & 0x3F;
  const bool mouse = (data[1] & 0x40) != 0;
  if (size < 2 + keys) return true;

  // One machine for all cases, its screen and keyboard made new for each:
  // making its drive afresh every time would cost more than the case.
  static VirtualMachine vm;
  vm.screen.fill_all(Cell{});
  vm.screen.set_cursor(0, 0);
  vm.screen.set_cursor_shape(CursorShape::Normal);
  vm.keyboard.script.clear();
  vm.keyboard.mouse = MouseStatus{};
  vm.keyboard.mouse_installed = mouse;
  vm.write_current_file("PATH.HLP", std::string(reinterpret_cast<const char*>(data + 2 + keys), size - 2 - keys));
  vm.press(key::F1);
  for (std::size_t i = 0; i < keys; ++i) script_step(vm, help_script_steps[data[2 + i] % help_script_steps.size()]);
  for (int i = 0; i < 3; ++i) {
    vm.pause();
    vm.press(key::Esc);
  }
  vm.pause();
  vm.press('z');  // for the screen underneath, after help

  bool intact = true;
  vm.run([&](Machine& machine) {
    WindowKit kit(machine);
    HelpSettings help;
    set_up_program_help(kit, help, category);
    define_help_window(help, shape.top, shape.left, shape.bottom, shape.right, static_cast<BorderStyle>(shape.style),
                       shape.title);
    kit.mouse_init();
    kit.set_mouse_mode(MouseMode::Keys);
    kit.open_window(Rect{4, 10, 12, 60}, BorderStyle::DoubleLine, 0x1B, 0x1B);
    kit.window_print("underneath");
    kit.set_window_cursor(1, 5);
    std::vector<Cell> before;
    for (int row = 0; row < Screen::rows; ++row)
      for (int column = 0; column < Screen::columns; ++column) before.push_back(machine.screen().cell(row, column));
    const int cursor_row = machine.screen().cursor_row();
    const int cursor_column = machine.screen().cursor_column();
    const CursorShape shape_before = machine.screen().cursor_shape();
    for (;;) {
      kit.read_key();
      for (int row = 0; row < Screen::rows; ++row)
        for (int column = 0; column < Screen::columns; ++column)
          if (!(machine.screen().cell(row, column) == before[static_cast<std::size_t>(row * Screen::columns + column)]))
            intact = false;
      if (machine.screen().cursor_row() != cursor_row || machine.screen().cursor_column() != cursor_column ||
          machine.screen().cursor_shape() != shape_before || kit.window_row() != 1 || kit.window_column() != 5 ||
          kit.hot_key_count() != 1 || !kit.hot_key_bound(key::F1) || kit.key_queued() ||
          kit.help_category() != category || kit.mouse_mode() != MouseMode::Keys)
        intact = false;
    }
  });
  return intact;
}

}  // namespace tl::fuzz
