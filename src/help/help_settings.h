#pragma once
// The context help's settings: which file holds the help, which key calls it
// up, how its window looks, and the operations that make them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/window_kit.h"

namespace tl {

struct HelpSettings {
  bool defined = false;
  std::string file_name;  // kept in upper case
  KeyCode hot_key = 0;
  TextAttr window_attr = 0;
  TextAttr text_attr = 0;
  TextAttr selection_attr = 0;
  TextAttr bar_attr = 0;
  std::function<void()> open_routine;
  std::uint8_t top = 3;
  std::uint8_t left = 8;
  std::uint8_t bottom = 21;
  std::uint8_t right = 71;
  BorderStyle border_style = BorderStyle::SingleLine;
  bool show_title = true;
};

// Binds the hot key to the help display and records the settings.
bool define_help(WindowKit& kit, HelpSettings& help, std::string_view file_name, KeyCode hot_key, TextAttr window_attr,
                 TextAttr text_attr, TextAttr selection_attr, TextAttr bar_attr, std::function<void()> open_routine);
// Records the help window; nothing before `define_help`.
bool define_help_window(HelpSettings& help, int top, int left, int bottom, int right, BorderStyle style,
                        bool show_title);
// Makes the category current (and the active window's); nothing before
// `define_help`.
void set_help_category(WindowKit& kit, const HelpSettings& help, int category);

// The help categories of the screens.
inline constexpr int path_menu_help_category = 1;
inline constexpr int menu_editor_help_category = 2;
inline constexpr int quick_edit_help_category = 3;

// The program's help, as every run and both editors set it up: PATH.HLP on
// F1, yellow on red, in a window over rows 1-23 and columns 1-78.
void set_up_program_help(WindowKit& kit, HelpSettings& help, int category);

}  // namespace tl
