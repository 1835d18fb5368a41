#pragma once
// Help files built by hand for the tests, and a screen of our own that reads
// keys through the window kit, as the menus do, with the program's help set
// up over it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_display.h"
#include "help/help_settings.h"
#include "host/virtual/machine.h"
#include "kit/window_kit.h"

namespace tl::testing {

// One index record: number, NUL-padded name, offset, little-endian.
inline std::string help_record(int number, std::string_view name, std::int32_t offset) {
  std::string record;
  record += static_cast<char>(number & 0xFF);
  record += static_cast<char>((number >> 8) & 0xFF);
  std::string field(name.substr(0, 30));
  field.resize(30, '\0');
  record += field;
  const auto value = static_cast<std::uint32_t>(offset);
  for (int i = 0; i < 4; ++i) record += static_cast<char>((value >> (8 * i)) & 0xFF);
  return record;
}

inline std::string help_index_end_record() { return help_record(0, "", -1); }

struct TestCategory {
  int number;
  std::string name;
  std::string text;  // as it stands in the file, markers included
};

// A header, the index with the offsets worked out, the end record, and the
// texts in the order given.
inline std::string build_help_file(const std::vector<TestCategory>& categories,
                                   const std::string& header = "*I test help\r\n") {
  std::string index;
  std::string texts;
  const std::size_t start = header.size() + (categories.size() + 1) * 36;
  for (const TestCategory& category : categories) {
    index += help_record(category.number, category.name, static_cast<std::int32_t>(start + texts.size()));
    texts += category.text;
  }
  return header + index + help_index_end_record() + texts;
}

// Lines of text, each ended by a line feed.
inline std::string lines(std::initializer_list<std::string_view> texts) {
  std::string result;
  for (const std::string_view text : texts) (result += text) += '\n';
  return result;
}

// The screen under the help: a framed window with some text and its cursor
// placed, reading keys until the script runs out.
class HelpBench {
 public:
  static constexpr int screen_top = 4, screen_left = 10, screen_bottom = 12, screen_right = 60;
  static constexpr TextAttr screen_attr = 0x1B;

  VirtualMachine vm;
  bool with_mouse = true;
  std::vector<KeyCode> delivered;  // what the screen received
  std::vector<Cell> before;        // the screen when it first waited
  int cursor_row_before = -1, cursor_column_before = -1;
  CursorShape shape_before = CursorShape::Normal;
  int category_after = -1;  // the help category when the screen got its next key
  std::optional<MouseMode> mouse_mode_after;
  std::size_t hot_keys_after = 0;
  bool queue_empty_after = false;
  int window_row_after = -1, window_column_after = -1;

  void help_file(const std::string& bytes) { vm.write_current_file("PATH.HLP", bytes); }

  // Runs the screen with `category` current; `prepare` may change the
  // settings before the screen starts.
  int run(int category, const std::function<void(WindowKit&, HelpSettings&)>& prepare = nullptr) {
    return vm.run([&](Machine& machine) {
      WindowKit kit(machine);
      HelpSettings help;
      set_up_program_help(kit, help, category);
      if (prepare) prepare(kit, help);
      if (with_mouse) {
        kit.mouse_init();
        kit.set_mouse_mode(MouseMode::Keys);
      }
      kit.open_window(Rect{screen_top, screen_left, screen_bottom, screen_right}, BorderStyle::DoubleLine, screen_attr,
                      screen_attr);
      kit.window_print("A screen of our own\nreading keys");
      kit.set_window_cursor(1, 5);
      kit.set_cursor_shape(CursorShape::Block);
      for (int row = 0; row < Screen::rows; ++row)
        for (int column = 0; column < Screen::columns; ++column) before.push_back(machine.screen().cell(row, column));
      cursor_row_before = machine.screen().cursor_row();
      cursor_column_before = machine.screen().cursor_column();
      shape_before = machine.screen().cursor_shape();
      for (;;) {
        const KeyCode key = kit.read_key();
        delivered.push_back(key);
        category_after = kit.help_category();
        mouse_mode_after = kit.mouse_mode();
        hot_keys_after = kit.hot_key_count();
        queue_empty_after = !kit.key_queued();
        window_row_after = kit.window_row();
        window_column_after = kit.window_column();
      }
    });
  }

  // The text of interior row `row` of the help window (rows 2-22, columns
  // 2-77 of the screen).
  std::string help_row(int row, int column = 0, int length = 76) const {
    return vm.screen.text(2 + row, 2 + column, length);
  }
  TextAttr help_attr(int row, int column) const { return vm.screen.attr(2 + row, 2 + column); }
  std::string indicator() const { return vm.screen.text(23, 53, 9); }
};

// The page indicator as it stands on the single-line frame.
inline std::string indicator(std::string_view tail) {
  std::string result(9 - tail.size(), static_cast<char>(0xC4));
  return result + std::string(tail);
}

}  // namespace tl::testing
