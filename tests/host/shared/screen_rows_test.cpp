// Every screen of the program on a host screen of 24 rows: the rows shown
// hold the window on top and the cursor, whatever the screen waits in.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/usage_screen.h"
#include "environment/size_report.h"
#include "help/help_settings.h"
#include "host/shared/full_screen.h"
#include "host/virtual/machine.h"
#include "info/info_pager.h"
#include "menu/menu_editor.h"
#include "menu/menu_store.h"
#include "menu/path_menu.h"
#include "menu/quick_edit.h"
#include "support/dos_memory_image.h"
#include "support/menu_fixtures.h"

namespace tl {
namespace {

constexpr int host_rows = 24;

// The program's help file, one category for each screen that has help.
std::string help_file() {
  // One record is 36 bytes: the number, a zero, the name padded or cut to 30 bytes, and the offset
  // with its low byte first.
  const auto record = [](int number, std::string_view name, std::uint32_t offset) {
    std::string bytes{static_cast<char>(number), '\0'};
    std::string field(name);
    field.resize(30, '\0');
    bytes += field;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((offset >> (8 * i)) & 0xFF);
    return bytes;
  };
  const std::string header = "*I help\r\n";
  const std::string text = "A line of help.\n*E";
  // The text lies past the header and four records, at 9 + 4 * 36 = 153. The last record, with
  // number 0 and offset 0xFFFFFFFF, is one of the four, so the factor must follow when a record is
  // added.
  const auto start = static_cast<std::uint32_t>(header.size() + 4 * 36);
  return header + record(1, "Menu", start) + record(2, "Editor", start) + record(3, "Quick", start) +
         record(0, "", 0xFFFFFFFF) + text;
}

// Gives the screens that report on the environment a block to find. The 0x20 paragraphs of the MCB
// and the 0x200 bytes of filling are one length in two units, so they change together.
void with_environment_block(VirtualMachine& vm) {
  vm.dos.psp_segment = 0x1000;
  test::DosMemoryImage(vm.dos.memory)
      .psp(0x1000, 0x0800)
      .psp(0x0800, 0x0800, 0x3000)
      .mcb(0x3000, 0x20)
      .filled(0x3000, 0x200);
}

struct ScreenCase {
  const char* name;
  std::vector<KeyCode> keys;
  std::function<void(WindowKit&, HelpSettings&)> screen;
};

void path_menu(WindowKit& kit, HelpSettings& help) {
  set_up_program_help(kit, help, path_menu_help_category);
  kit.mouse_init();
  kit.set_mouse_mode(MouseMode::Keys);
  MenuStore store;
  load_menu_store(kit, help, store);
  run_path_menu(kit, store);
}

void menu_editor(WindowKit& kit, HelpSettings& help) {
  MenuStore store;
  load_menu_store(kit, help, store);
  edit_menu_store(kit, help, store);
}

TEST(ScreenRows, EveryScreenOn24RowsShowsItsWindowAndItsCursor) {
  // The parentheses make the number a count of equal keys; in braces it would be an element. By
  // the cases below, one Up reaches the first page, fourteen reach page 14 and one Down reaches
  // page 15.
  std::vector<KeyCode> to_page_15(1, key::Down);
  std::vector<KeyCode> to_page_14(14, key::Up);
  const ScreenCase cases[] = {
      {"path menu", {}, path_menu},
      {"help over the path menu", {key::F1}, path_menu},
      {"menu editor", {}, menu_editor},
      {"menu editor, last field", {key::CtrlEnd}, menu_editor},
      {"help over the menu editor", {key::F1}, menu_editor},
      {"quick edit", {key::End}, [](WindowKit& kit, HelpSettings& help) { quick_edit_path(kit, help); }},
      {"help over the quick edit", {key::F1}, [](WindowKit& kit, HelpSettings& help) { quick_edit_path(kit, help); }},
      {"size report", {}, [](WindowKit& kit, HelpSettings&) { show_size_report(kit); }},
      {"first information page", {key::Up}, [](WindowKit& kit, HelpSettings&) { run_info_pager(kit); }},
      {"information page 14", to_page_14, [](WindowKit& kit, HelpSettings&) { run_info_pager(kit); }},
      {"information page 15", to_page_15, [](WindowKit& kit, HelpSettings&) { run_info_pager(kit); }},
      {"usage", {}, [](WindowKit& kit, HelpSettings&) { show_usage(kit.machine()); }},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    vm.dos.environment = {"PATH=/usr/local/bin;/usr/bin;/bin"};
    vm.write_drive_file("PATH.CFG", testing::editor_store({"/usr/bin", "/bin"}));
    vm.write_current_file("PATH.HLP", help_file());
    with_environment_block(vm);
    // Keys are queued before the run, so the screen finds them waiting when it first asks.
    for (const KeyCode key : c.keys) vm.press(key);
    // The kit lives outside the run, so the window that a screen leaves behind can still be
    // measured afterwards.
    WindowKit kit(vm);
    HelpSettings help;
    vm.run([&](Machine&) { c.screen(kit, help); });

    const int first = first_shown_row(vm.screen, host_rows);
    // Both ends are included, hence the 1 taken off: from row 1, 24 rows end at row 24.
    const int last = first + host_rows - 1;
    // The usage screen is given the machine and not the kit, so a case may have no window to
    // check.
    if (kit.has_window()) {
      EXPECT_GE(kit.window_rect().top, first) << c.name;
      EXPECT_LE(kit.window_rect().bottom, last) << c.name;
    }
    if (vm.screen.cursor_shape() != CursorShape::Hidden) {
      EXPECT_GE(vm.screen.cursor_row(), first) << c.name;
      EXPECT_LE(vm.screen.cursor_row(), last) << c.name;
    }
  }
}

}  // namespace
}  // namespace tl
