#include "help/help_settings.h"

#include "dos/letter_case.h"
#include "help/help_display.h"

namespace tl {

namespace {

constexpr std::string_view program_help_file = "PATH.HLP";
constexpr TextAttr help_window_attr = attr(Colour::Yellow, Colour::Red);
constexpr TextAttr help_text_attr = attr(Colour::White, Colour::Red);
constexpr int help_window_top = 1;
constexpr int help_window_left = 1;
constexpr int help_window_bottom = 23;
constexpr int help_window_right = 78;
constexpr BorderStyle help_border_style = BorderStyle::SingleLine;
constexpr bool help_title_shown = true;

}  // namespace

bool define_help(WindowKit& kit, HelpSettings& help, std::string_view file_name, KeyCode hot_key, TextAttr window_attr,
                 TextAttr text_attr, TextAttr selection_attr, TextAttr bar_attr, std::function<void()> open_routine) {
  if (help.defined && help.hot_key != hot_key) kit.unbind_hot_key(help.hot_key);
  if (!kit.bind_hot_key(hot_key, [&kit, &help] { show_help(kit, help); })) return false;
  help.file_name = ascii_upper(file_name);
  help.hot_key = hot_key;
  help.window_attr = window_attr;
  help.text_attr = text_attr;
  help.selection_attr = selection_attr;
  help.bar_attr = bar_attr;
  help.open_routine = std::move(open_routine);
  help.defined = true;
  return true;
}

bool define_help_window(HelpSettings& help, int top, int left, int bottom, int right, BorderStyle style,
                        bool show_title) {
  if (!help.defined) return false;
  help.top = static_cast<std::uint8_t>(top);
  help.left = static_cast<std::uint8_t>(left);
  help.bottom = static_cast<std::uint8_t>(bottom);
  help.right = static_cast<std::uint8_t>(right);
  help.border_style = style;
  help.show_title = show_title;
  return true;
}

void set_help_category(WindowKit& kit, const HelpSettings& help, int category) {
  if (!help.defined) return;
  kit.set_help_category(category);
}

void set_up_program_help(WindowKit& kit, HelpSettings& help, int category) {
  define_help(kit, help, program_help_file, key::F1, help_window_attr, help_text_attr, help_text_attr, help_text_attr,
              nullptr);
  define_help_window(help, help_window_top, help_window_left, help_window_bottom, help_window_right, help_border_style,
                     help_title_shown);
  set_help_category(kit, help, category);
}

}  // namespace tl
