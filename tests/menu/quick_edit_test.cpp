#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "driver/dispatch.h"
#include "support/menu_fixtures.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

using testing::padded;

int run_quick_edit(VirtualMachine& vm, const std::optional<std::string>& path) {
  if (path) vm.dos.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=" + *path};
  return vm.run([](Machine& m) { run_trelvane(m, {"/q"}); });
}

using testing::typed;
using testing::operator+;

TEST(QuickEdit, WindowTitleAndField) {
  VirtualMachine vm;
  run_quick_edit(vm, "C:\\DOS;C:\\UTIL");
  ASSERT_TRUE(vm.script_ran_out);
  const VirtualScreen& s = vm.screen;
  EXPECT_EQ(s.character(10, 3), 0xC9);
  EXPECT_EQ(s.character(14, 77), 0xBC);
  EXPECT_EQ(s.attr(10, 3), 0x7B);
  EXPECT_EQ(s.text(10, 16, 48), "[ Edit Current Path          [F10] Save & Exit ]");
  EXPECT_EQ(s.attr(10, 16), 0x1A);
  EXPECT_EQ(s.attr(10, 63), 0x1A);
  EXPECT_EQ(s.character(10, 15), 0xCD);
  // The field from column 6 to the interior's edge at column 76.
  EXPECT_EQ(s.text(12, 6, 71), padded("C:\\DOS;C:\\UTIL", 71));
  EXPECT_EQ(s.attr(12, 6), 0x7F);
  EXPECT_EQ(s.attr(12, 76), 0x7F);
  EXPECT_EQ(s.attr(12, 5), 0x7B);
  EXPECT_EQ(s.character(12, 77), 0xBA);
  EXPECT_EQ(s.text(11, 4, 73), std::string(73, ' '));
  EXPECT_EQ(s.cursor_row(), 12);
  EXPECT_EQ(s.cursor_column(), 6 + 14);
}

TEST(QuickEdit, TheTextWrittenHoldsAll150Characters) {
  const std::string path = "C:\\DOS";
  const struct {
    const char* name;
    std::optional<std::string> path;
    std::vector<KeyCode> keys;
    std::string written;
  } cases[] = {
      {"F10 at once", "C:\\DOS;C:\\UTIL", {key::F10}, "C:\\DOS;C:\\UTIL"},
      {"Esc at once", "C:\\DOS;C:\\UTIL", {key::Esc}, "C:\\DOS;C:\\UTIL"},
      {"no PATH", std::nullopt, {key::F10}, ""},
      {"X replaces the text", path, typed("X") + std::vector{key::F10}, "X"},
      {"Ins then typing adds", path, std::vector{key::Ins} + typed(";C:\\BIN") + std::vector{key::F10},
       "C:\\DOS;C:\\BIN"},
      {"End goes to position 150", path, std::vector{key::End} + typed("YZ") + std::vector{key::F10},
       padded(path, 149) + "Z"},
      {"Ctrl+End goes to position 150", path, std::vector{key::CtrlEnd} + typed("YZ") + std::vector{key::F10},
       padded(path, 149) + "Z"},
      {"Left at the start goes to 150", path, std::vector{key::Home, key::Left} + typed("Q") + std::vector{key::F10},
       padded(path, 149) + "Q"},
      {"Right at 150 goes to the start", path,
       std::vector{key::CtrlEnd, key::Right} + typed("D") + std::vector{key::F10}, "D:\\DOS"},
      {"Tab watches the field again", path, std::vector{key::Home, key::Tab} + typed("T") + std::vector{key::F10}, "T"},
      {"Up and Down do nothing", path, std::vector{key::Up, key::Down} + typed("S") + std::vector{key::F10},
       "C:\\DOSS"},
      {"Ctrl+Y blanks to the end", path, std::vector{key::Home, key::Right, key::CtrlY, key::F10}, "C"},
      {"Enter accepts, Esc ends with that text", path,
       std::vector{key::Ins} + typed(";E:\\") + std::vector{key::Enter, key::Home} + typed("F") + std::vector{key::Esc},
       "C:\\DOS;E:\\"},
      {"Ctrl+Enter accepts and a new form watches", path,
       std::vector{key::CtrlEnter} + typed("N") + std::vector{key::F10}, "N"},
      {"Ctrl+R puts back the text of the read's start", path,
       std::vector{key::Home} + typed("ABC") + std::vector{key::CtrlR, key::F10}, path},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    EXPECT_EQ(run_quick_edit(vm, c.path), 0) << c.name;
    EXPECT_FALSE(vm.script_ran_out) << c.name;
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + padded(c.written, 150)) << c.name;
  }
}

// A PATH longer than the 150 positions of DOS is held whole: the field is as
// long as the PATH, and do.bat is padded to the field's length.
TEST(QuickEdit, APathLongerThan150CharactersIsNeverCut) {
  const std::string path =
      "/home/user/.local/bin;/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin;"
      "/usr/games;/usr/local/games;/home/user/.cargo/bin;/opt/toolkits/bin;/snap/bin";
  ASSERT_EQ(path.size(), 160u);
  const std::string long_path = std::string(120, 'A') + std::string(80, 'B');
  const std::vector<KeyCode> to_position_150(150, key::Right);
  const struct {
    const char* name;
    std::string path;
    std::vector<KeyCode> keys;
    std::string written;
  } cases[] = {
      {"Esc at once", path, {key::Esc}, path},
      {"F10 at once", path, {key::F10}, path},
      {"a PATH of 200 characters", long_path, {key::F10}, long_path},
      {"a character typed at once replaces it all", path, typed("X") + std::vector{key::F10}, padded("X", 160)},
      {"Left at the start goes to the last position", path,
       std::vector{key::Home, key::Left} + typed("Q") + std::vector{key::F10}, path.substr(0, 159) + "Q"},
      {"Ctrl+Y past position 150 blanks to the end", path,
       std::vector{key::Home} + to_position_150 + std::vector{key::CtrlY, key::F10}, padded(path.substr(0, 150), 160)},
      {"Enter, edits, Esc: the accepted text in full", path,
       std::vector{key::Enter, key::Home} + typed("Z") + std::vector{key::Esc}, path},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    EXPECT_EQ(run_quick_edit(vm, c.path), 0) << c.name;
    EXPECT_FALSE(vm.script_ran_out) << c.name;
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + c.written) << c.name;
  }
  VirtualMachine vm;
  vm.press(key::Home);
  run_quick_edit(vm, path);
  ASSERT_TRUE(vm.script_ran_out);
  EXPECT_EQ(vm.screen.text(12, 6, 71), path.substr(0, 71));
  EXPECT_EQ(vm.screen.character(12, 77), 0xBA);
}

// The field's 71 cells show the part of the text around the cursor: from
// the start while the cursor is among the first 71 positions, and else the
// least move that keeps the cursor in the field.
TEST(QuickEdit, TheFieldShowsThePartAroundTheCursor) {
  std::string path;
  for (int i = 0; path.size() < 103; ++i) path += "/opt/p" + std::to_string(i % 10) + ";";
  path.resize(103);
  const std::string field = padded(path, 150);
  const auto rights = [](int count) { return std::vector<KeyCode>(static_cast<std::size_t>(count), key::Right); };
  const auto lefts = [](int count) { return std::vector<KeyCode>(static_cast<std::size_t>(count), key::Left); };
  const struct {
    const char* name;
    std::string path;
    std::vector<KeyCode> keys;
    int first;   // the first position shown
    int column;  // the cursor's screen column
  } cases[] = {
      {"a short PATH, as on DOS", "C:\\DOS", {}, 0, 12},
      {"the cursor after 103 characters", path, {}, 33, 76},
      {"Home", path, {key::Home}, 0, 6},
      {"the last of the first 71 positions", path, std::vector{key::Home} + rights(70), 0, 76},
      {"one past them", path, std::vector{key::Home} + rights(71), 1, 76},
      {"back among the first 71", path, std::vector{key::Home} + rights(75) + lefts(10), 0, 71},
      {"back, but not that far", path, std::vector{key::Home} + rights(100) + lefts(20), 30, 56},
      {"left past the part shown", path, std::vector{key::CtrlEnd} + lefts(74), 75, 6},
      {"Ctrl+End", path, {key::CtrlEnd}, 79, 76},
      {"Left at the start goes to the last position", path, {key::Home, key::Left}, 79, 76},
      {"Right at the last position comes back to the start", path, {key::CtrlEnd, key::Right}, 0, 6},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    run_quick_edit(vm, c.path);
    ASSERT_TRUE(vm.script_ran_out) << c.name;
    EXPECT_EQ(vm.screen.text(12, 6, 71), padded(c.path, 150).substr(static_cast<std::size_t>(c.first), 71)) << c.name;
    EXPECT_EQ(vm.screen.cursor_row(), 12) << c.name;
    EXPECT_EQ(vm.screen.cursor_column(), c.column) << c.name;
    EXPECT_EQ(vm.screen.character(12, 77), 0xBA) << c.name;
  }
}

// What is typed stands at the cursor, where the field's view has followed
// it, and the PATH holds it there: after the old text when the cursor was
// after it, at the field's last place after End, as on DOS.
TEST(QuickEdit, WhatIsTypedIsSeenAndWrittenWhereItWasTyped) {
  const std::string path =
      "/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin;/usr/games;/home/sam/bin;/opt/a";
  ASSERT_GT(path.size(), 71u);
  const std::string appended = path + ";/x";
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::string shown;    // the field's 71 cells on the screen
    std::string written;  // the new PATH, padded to the field
  } cases[] = {
      {"after the text", {key::Left, key::Right}, appended.substr(appended.size() - 70) + " ", padded(appended, 150)},
      {"End: the last place", {key::End}, (padded(path, 149) + "x").substr(79), padded(path, 149) + "x"},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    vm.type(";/x");
    vm.pause();
    run_quick_edit(vm, path);
    EXPECT_EQ(vm.screen.text(12, 6, 71), c.shown) << c.name;
    EXPECT_EQ(vm.screen.cursor_column(), 76) << c.name;

    VirtualMachine saved;
    for (const KeyCode key : c.keys) saved.press(key);
    saved.type(";/x");
    saved.press(key::F10);
    EXPECT_EQ(run_quick_edit(saved, path), 0) << c.name;
    EXPECT_EQ(saved.read_drive_file("do.bat"), "@PATH=" + c.written) << c.name;
  }
}

TEST(QuickEdit, ACharacterOutside20To7EHoldsTheCursorUntilReplaced) {
  const std::string path = "C:\\D\x82S";
  for (const KeyCode key : {key::Enter, key::CtrlEnter, key::F10, key::Tab, key::ShiftTab, key::Up, key::Down}) {
    VirtualMachine vm;
    vm.press({key::Home, key});
    run_quick_edit(vm, path);
    ASSERT_TRUE(vm.script_ran_out) << key;
    EXPECT_EQ(vm.screen.cursor_column(), 6 + 4) << key;
  }
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::string written;
  } cases[] = {
      {"Esc hands it on unchanged", {key::Home, key::Enter, key::Esc}, path},
      {"replaced, it lets F10 through", std::vector{key::Home, key::F10} + typed("O") + std::vector{key::F10},
       "C:\\DOS"},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    EXPECT_EQ(run_quick_edit(vm, path), 0) << c.name;
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + padded(c.written, 150)) << c.name;
  }
}

TEST(QuickEdit, RunsWithoutTheMouse) {
  VirtualMachine vm;
  vm.move_mouse(5, 0);
  vm.release_mouse_button(1);
  vm.type("X");
  vm.press(key::F10);
  EXPECT_EQ(run_quick_edit(vm, "C:\\DOS"), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + padded("X", 150));
}

}  // namespace
}  // namespace tl
