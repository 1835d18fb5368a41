#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "support/menu_fixtures.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

using testing::editor_store;
using testing::padded;
using testing::short_store;

constexpr TextAttr entry_attr = 0x1B;
constexpr TextAttr bar_attr = 0x0F;

// Runs the path menu on a store file until the script runs out or the
// program ends.
int run_menu(VirtualMachine& vm, const std::string& store) {
  vm.write_drive_file("PATH.CFG", store);
  return vm.run([](Machine& m) { run_trelvane(m, {}); });
}

// The twenty texts "P00" ... "P19".
std::vector<std::string> numbered_entries() {
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.push_back(std::string("P") + char('0' + i / 10) + char('0' + i % 10));
  return texts;
}

// The rows 7-11 of the list as their first three characters at column 5,
// and the row of the bar.
std::vector<std::string> shown_entries(const VirtualScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 7; row <= 11; ++row) rows.push_back(screen.text(row, 5, 3));
  return rows;
}
int bar_row(const VirtualScreen& screen) {
  for (int row = 7; row <= 11; ++row)
    if (screen.attr(row, 5) == bar_attr) return row;
  return -1;
}

TEST(PathMenu, FrameTitleHintAndOneEntryARow) {
  VirtualMachine vm;
  run_menu(vm, editor_store({"C:\\DOS", "C:\\UTIL"}));
  ASSERT_TRUE(vm.script_ran_out);
  const VirtualScreen& s = vm.screen;

  const struct {
    int row, column;
    std::uint8_t character;
  } frame[] = {
      {6, 2, 0xD5},  {6, 77, 0xB8},  {12, 2, 0xD4}, {12, 77, 0xBE}, {6, 3, 0xCD},  {6, 76, 0xCD},
      {12, 3, 0xCD}, {12, 49, 0xCD}, {7, 2, 0xB3},  {11, 2, 0xB3},  {7, 77, 0xB3}, {11, 77, 0xB3},
  };
  for (const auto& cell : frame) {
    EXPECT_EQ(s.character(cell.row, cell.column), cell.character) << cell.row << "," << cell.column;
    EXPECT_EQ(s.attr(cell.row, cell.column), 0x1E) << cell.row << "," << cell.column;
  }
  EXPECT_EQ(s.text(6, 29, 14), " Trelvane 2.3 ");
  for (int column = 29; column <= 37; ++column) EXPECT_EQ(s.attr(6, column), 0x14) << column;
  for (int column = 38; column <= 42; ++column) EXPECT_EQ(s.attr(6, column), 0x1A) << column;
  EXPECT_EQ(s.text(12, 50, 24), "[CR] Selects [ESC] Exits");
  EXPECT_EQ(s.attr(12, 50), 0x1A);
  EXPECT_EQ(s.attr(12, 73), 0x1A);
  EXPECT_EQ(s.character(12, 74), 0xCD);

  // Entries of 70 characters: one a row from column 5 to 74, the bar over
  // slot 0's 70 cells, the area's other cells in the entry colour.
  EXPECT_EQ(s.text(7, 5, 70), padded("C:\\DOS", 70));
  EXPECT_EQ(s.text(8, 5, 70), padded("C:\\UTIL", 70));
  EXPECT_EQ(s.attr(7, 5), bar_attr);
  EXPECT_EQ(s.attr(7, 74), bar_attr);
  EXPECT_EQ(s.attr(7, 75), entry_attr);
  EXPECT_EQ(s.attr(7, 3), entry_attr);
  EXPECT_EQ(s.attr(8, 5), entry_attr);
  EXPECT_EQ(s.attr(11, 76), entry_attr);
}

TEST(PathMenu, EnterWritesTheEntryAsItsSlotHoldsIt) {
  VirtualMachine vm;
  vm.press(key::Enter);
  EXPECT_EQ(run_menu(vm, editor_store({"C:\\DOS"})), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=C:\\DOS" + std::string(64, ' '));
  EXPECT_EQ(vm.screen.text(7), std::string(80, ' '));  // the screen is cleared
}

TEST(PathMenu, EnterOnAnEmptySlotWritesItsText) {
  const struct {
    std::string store;
    std::string written;
  } cases[] = {
      {editor_store({"C:\\DOS"}), std::string(70, ' ')},  // a blank entry keeps its 70 blanks
      {short_store({"C:\\DOS"}), ""},                     // an empty text
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    vm.press({key::Down, key::Enter});
    EXPECT_EQ(run_menu(vm, c.store), 0);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + c.written);
  }
}

TEST(PathMenu, EscAborts) {
  VirtualMachine vm;
  vm.press(key::Esc);
  EXPECT_EQ(run_menu(vm, editor_store({"C:\\DOS"})), 0);
  EXPECT_EQ(vm.console.standard_output, "\n Trelvane Aborted by [ESC] key\n");
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  EXPECT_EQ(vm.screen.text(7, 5, 6), "      ");
}

TEST(PathMenu, BarMovesAndTheListScrolls) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::vector<std::string> shown;
    int bar;
  } cases[] = {
      {"start", {}, {"P00", "P01", "P02", "P03", "P04"}, 7},
      {"Down x4", {key::Down, key::Down, key::Down, key::Down}, {"P00", "P01", "P02", "P03", "P04"}, 11},
      {"Down x5", {key::Down, key::Down, key::Down, key::Down, key::Down}, {"P01", "P02", "P03", "P04", "P05"}, 11},
      {"Up at the top", {key::Up}, {"P00", "P01", "P02", "P03", "P04"}, 7},
      {"End", {key::End}, {"P15", "P16", "P17", "P18", "P19"}, 11},
      {"End Down", {key::End, key::Down}, {"P15", "P16", "P17", "P18", "P19"}, 11},
      {"End Up x5", {key::End, key::Up, key::Up, key::Up, key::Up, key::Up}, {"P14", "P15", "P16", "P17", "P18"}, 7},
      {"End Home", {key::End, key::Home}, {"P00", "P01", "P02", "P03", "P04"}, 7},
      {"Right Left", {key::Right, key::Right, key::Left}, {"P00", "P01", "P02", "P03", "P04"}, 8},
      {"Down PgDn", {key::Down, key::PgDn}, {"P05", "P06", "P07", "P08", "P09"}, 8},
      {"PgDn x4", {key::PgDn, key::PgDn, key::PgDn, key::PgDn}, {"P15", "P16", "P17", "P18", "P19"}, 7},
      {"PgDn PgUp", {key::PgDn, key::PgUp}, {"P00", "P01", "P02", "P03", "P04"}, 7},
      {"PgUp at the start", {key::Down, key::PgUp}, {"P00", "P01", "P02", "P03", "P04"}, 8},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    run_menu(vm, editor_store(numbered_entries()));
    ASSERT_TRUE(vm.script_ran_out) << c.name;
    EXPECT_EQ(shown_entries(vm.screen), c.shown) << c.name;
    EXPECT_EQ(bar_row(vm.screen), c.bar) << c.name;
  }
}

TEST(PathMenu, LetterSearchGoesToTheNextEntryWithThatLetter) {
  const std::vector<std::string> store = {"C:\\DOS", "D:\\ONE", "E:\\X", "d:\\TWO", "C:\\Y", "D:\\THREE"};
  const struct {
    std::vector<KeyCode> keys;
    std::string under_bar;
  } cases[] = {
      {{key_for_character('d')}, "D:\\ONE"},
      {{key_for_character('d'), key_for_character('d')}, "d:\\TWO"},
      {{key_for_character('D'), key_for_character('D'), key_for_character('D')}, "D:\\THREE"},
      {{key_for_character('d'), key_for_character('d'), key_for_character('d'), key_for_character('d')}, "D:\\ONE"},
      {{key_for_character('c')}, "C:\\Y"},
      {{key_for_character('z')}, "C:\\DOS"},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    vm.press(key::Enter);
    EXPECT_EQ(run_menu(vm, short_store(store)), 0);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + c.under_bar);
  }
}

TEST(PathMenu, ShortEntriesStandTwoARow) {
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.push_back(std::string("E") + char('A' + i));
  texts[3] = "C:\\" + std::string(27, 'X');  // the longest: 30 characters
  VirtualMachine vm;
  run_menu(vm, short_store(texts));
  ASSERT_TRUE(vm.script_ran_out);
  // Area columns 5 and 39 are screen columns 8 and 42; ten entries show.
  EXPECT_EQ(vm.screen.text(7, 8, 30), padded("EA", 30));
  EXPECT_EQ(vm.screen.text(7, 42, 30), padded("EB", 30));
  EXPECT_EQ(vm.screen.text(8, 42, 30), texts[3]);
  EXPECT_EQ(vm.screen.text(11, 8, 2), "EI");
  EXPECT_EQ(vm.screen.text(11, 42, 2), "EJ");
  EXPECT_EQ(vm.screen.attr(7, 8), bar_attr);
  EXPECT_EQ(vm.screen.attr(7, 37), bar_attr);
  EXPECT_EQ(vm.screen.attr(7, 38), entry_attr);
  EXPECT_EQ(vm.screen.attr(7, 7), entry_attr);
  EXPECT_EQ(vm.screen.attr(7, 42), entry_attr);
}

TEST(PathMenu, AnEntryWiderThanTheAreaAbortsAtOnce) {
  const struct {
    const char* name;
    std::string store;
  } cases[] = {
      {"75 characters", short_store({"C:\\DOS", std::string(75, 'A')})},
      {"no NUL in the slot", std::string(80, 'A') + short_store({}).substr(80)},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    EXPECT_EQ(run_menu(vm, c.store), 0) << c.name;
    EXPECT_FALSE(vm.script_ran_out) << c.name;
    EXPECT_EQ(vm.console.standard_output, "\n Trelvane Aborted by [ESC] key\n") << c.name;
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit") << c.name;
  }
}

TEST(PathMenu, AnEntryOf74CharactersFits) {
  VirtualMachine vm;
  vm.press(key::Enter);
  EXPECT_EQ(run_menu(vm, short_store({std::string(74, 'A')})), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + std::string(74, 'A'));
}

TEST(PathMenu, AShortFileListsTwentyEntries) {
  VirtualMachine vm;
  vm.press({key::End, key::Enter});
  EXPECT_EQ(run_menu(vm, editor_store(numbered_entries()).substr(0, 800)), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=");  // slot 19 is an empty text
}

TEST(PathMenu, TheMouseMovesTheBarAndItsButtonsChooseOrLeave) {
  {
    VirtualMachine vm;
    vm.move_mouse(2, 0);  // row 14: Down
    vm.move_mouse(2, 0);
    vm.move_mouse(0, -4);  // row 12, column 36: Left
    vm.move_mouse(2, 0);
    vm.release_mouse_button(0);
    EXPECT_EQ(run_menu(vm, editor_store(numbered_entries())), 0);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + padded("P02", 70));
  }
  {
    VirtualMachine vm;
    vm.move_mouse(1, 3);  // row 13, column 43: inside the band, no key
    vm.release_mouse_button(0);
    EXPECT_EQ(run_menu(vm, editor_store(numbered_entries())), 0);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + padded("P00", 70));
  }
  {
    VirtualMachine vm;
    vm.move_mouse(-3, 0);  // row 9: Up, nothing at the top
    vm.release_mouse_button(1);
    EXPECT_EQ(run_menu(vm, editor_store(numbered_entries())), 0);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
    EXPECT_EQ(vm.console.standard_output, "\n Trelvane Aborted by [ESC] key\n");
  }
}

TEST(PathMenu, F1NeverReachesTheList) {
  VirtualMachine vm;
  // No PATH.HLP: the help says so and waits for a key, after emptying the
  // keyboard buffer.
  vm.press({key::Down, key::F1});
  vm.pause();
  vm.press({key::Space, key::Enter});
  EXPECT_EQ(run_menu(vm, editor_store(numbered_entries())), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + padded("P01", 70));
}

}  // namespace
}  // namespace tl
