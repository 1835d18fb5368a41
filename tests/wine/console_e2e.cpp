// trelvane.exe under wine in a tmux pane, beside tl in a pane of its own: over the
// same PATH.CFG, memory image and keys, every screen shows the same cells
// in the same attributes, and the same files are left behind.

#include <gtest/gtest.h>

#include <fstream>
#include <string_view>

#include "support/dos_memory_image.h"
#include "support/e2e_files.h"
#include "host/shared/real_mode_memory.h"
#include "wine/side_by_side.h"

namespace {

using e2e::SideBySide;
using namespace std::string_view_literals;

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = e2e::windows_skip_reason(); !reason.empty()) GTEST_SKIP() << reason;
  }
};

const std::string store = e2e::editor_store(
    {"C:\\DOS", "C:\\BIN;C:\\UTIL", "D:\\TOOLS", "C:\\WINDOWS;C:\\DOS", "E:\\", "F:\\SIX", "G:\\SEVEN"});

const std::string menu_hint = "[CR] Selects [ESC] Exits";

// The path menu over `store` in both panes.
::testing::AssertionResult open_menu(SideBySide& panes) {
  panes.write_drive_file("PATH.CFG", store);
  panes.start("");
  return panes.same_screens(menu_hint);
}

// Both ended with exit code 0, each leaving `expected` in its do.bat.
void expect_batch_files(SideBySide& panes, const std::string& expected) {
  EXPECT_TRUE(panes.both_exit_with(0));
  EXPECT_EQ(panes.posix_drive_file("do.bat"), expected);
  EXPECT_EQ(panes.windows_drive_file("do.bat"), expected);
}

TEST_F(WindowsConsole, PathMenuAndItsHelpAreTheSameAndDownEnterWritesTheSameBatchFile) {
  SideBySide panes;
  EXPECT_TRUE(open_menu(panes));
  panes.send_keys({"Down", "Down", "Down", "Down", "Down"});  // the fifth scrolls the list
  EXPECT_TRUE(panes.same_screens("F:\\SIX"));
  panes.send_keys({"Up", "Left"});
  EXPECT_TRUE(panes.same_screens("F:\\SIX"));
  panes.send_keys({"F1"});
  EXPECT_TRUE(panes.same_screens("[ Help ]"));
  panes.send_keys({"PageDown"});
  EXPECT_TRUE(panes.same_screens("[ Help ]"));
  panes.send_keys({"Escape"});
  EXPECT_TRUE(panes.same_screens(menu_hint));
  panes.send_keys({"Home", "Down", "Enter"});
  expect_batch_files(panes, "@PATH=C:\\BIN;C:\\UTIL" + std::string(56, ' '));
}

TEST_F(WindowsConsole, EscLeavesThePathMenuTheSameWay) {
  SideBySide panes;
  ASSERT_TRUE(open_menu(panes));
  panes.send_keys({"Escape"});
  expect_batch_files(panes, "@exit");
  EXPECT_TRUE(panes.same_screens("Trelvane Aborted by [ESC] key"));
}

// Wine's console reads no mouse from the terminal; the mouse's events go
// into trelvane.exe's console as a Windows console delivers them.
TEST_F(WindowsConsole, MouseMovesTheBarAndItsLeftButtonChooses) {
  SideBySide panes;
  ASSERT_TRUE(open_menu(panes));
  panes.mouse(5, 40, 0);  // where the movement counts from
  panes.mouse(8, 40, 0);  // three rows down: Down
  EXPECT_TRUE(panes.same_screens(menu_hint));
  panes.mouse(8, 40, 1);
  panes.mouse(8, 40, 0);  // the left button let go: Enter
  expect_batch_files(panes, "@PATH=C:\\BIN;C:\\UTIL" + std::string(56, ' '));
}

TEST_F(WindowsConsole, MenuEditorTakesKeysAndSavesTheSameStore) {
  SideBySide panes;
  panes.write_drive_file("PATH.CFG", store);
  panes.start("/E");
  EXPECT_TRUE(panes.same_screens("Press [F10] to Save and Exit"));
  panes.send_keys({"Down", "End", "F1"});
  EXPECT_TRUE(panes.same_screens("[ Help ]"));
  panes.send_keys({"Escape"});
  EXPECT_TRUE(panes.same_screens("Press [F10] to Save and Exit"));
  panes.type(";C:\\NEW");
  panes.send_keys({"C-j"});  // Ctrl+Enter accepts the form; wine's console tells it from Enter
  EXPECT_TRUE(panes.same_screens("C:\\BIN;C:\\UTIL;C:\\NEW"));
  panes.send_keys({"Down", "Down"});
  panes.type("X:\\");
  panes.send_keys({"F10"});
  EXPECT_TRUE(panes.both_exit_with(0));
  EXPECT_EQ(panes.windows_drive_file("PATH.CFG"), panes.posix_drive_file("PATH.CFG"));
  EXPECT_NE(panes.windows_drive_file("PATH.CFG"), store);
}

TEST_F(WindowsConsole, QuickEditShowsTheSamePath) {
  SideBySide panes;
  panes.start("/Q", "C:\\DOS;C:\\UTIL");
  EXPECT_TRUE(panes.same_screens("Edit Current Path"));
  panes.send_keys({"F1"});
  EXPECT_TRUE(panes.same_screens("[ Help ]"));
  panes.send_keys({"Escape", "Escape"});
  expect_batch_files(panes, "@PATH=C:\\DOS;C:\\UTIL" + std::string(136, ' '));
}

// The console's text in its colours, and the value on standard output, in
// the console's own colours, after it on the same row.
TEST_F(WindowsConsole, ShowPathWritesTheSameCells) {
  SideBySide panes;
  panes.start("/S", "C:\\DOS;C:\\BIN");
  EXPECT_TRUE(panes.both_exit_with(1));
  EXPECT_TRUE(panes.same_screens("PATH = C:\\DOS;C:\\BIN"));
}

TEST_F(WindowsConsole, InformationPagesAreTheSame) {
  SideBySide panes;
  panes.start("/INFO");
  EXPECT_TRUE(panes.same_screens("[ESC] Exits"));
  panes.send_keys({"Up"});
  EXPECT_TRUE(panes.same_screens("[ESC] Exits"));
  panes.send_keys({"PageDown", "PageDown"});
  EXPECT_TRUE(panes.same_screens("[ESC] Exits"));
  panes.send_keys({"Escape"});
  EXPECT_TRUE(panes.both_exit_with(0));
}

TEST_F(WindowsConsole, SizeReportOfAMemoryImageIsTheSameAndStaysAfterTheEnd) {
  // The program at 1000, its parent the primary command processor at 0A00,
  // whose environment at 3000 holds A=1 and B=22 in 160 bytes.
  tl::RealModeMemory memory;
  tl::test::DosMemoryImage(memory)
      .psp(0x1000, 0x0A00)
      .psp(0x0A00, 0x0A00, 0x3000)
      .mcb(0x0A00, 0x0100)
      .mcb(0x3000, 10)
      .bytes(0x3000, "A=1\0B=22\0\0"sv);
  SideBySide panes;
  panes.write_drive_file("dos.bin", std::string(reinterpret_cast<const char*>(memory.bytes().data()), 0x40000));
  panes.start("/SIZE", "C:\\DOS;C:\\BIN", {{"TRELVANE_MEMORY", "dos.bin"}},
              {{"TRELVANE_PSP", "1000"}, {"TRELVANE_DOSVER", "3.30"}});
  EXPECT_TRUE(panes.both_exit_with(0));
  EXPECT_TRUE(panes.same_screens("Environment Used = 0.062500"));
  EXPECT_EQ(panes.windows.cursor_row(), panes.posix.cursor_row());
  EXPECT_EQ(panes.windows_drive_file("do.bat"), "@exit");
}

TEST_F(WindowsConsole, TheConsoleIsGivenBackAfterANormalEnd) {
  SideBySide panes;
  panes.write_drive_file("PATH.CFG", store);
  panes.start("/E");
  ASSERT_TRUE(panes.same_screens("Press [F10] to Save and Exit"));
  panes.send_keys({"F10"});
  EXPECT_TRUE(panes.both_exit_with(0));
  const auto [before, after] = panes.windows_console_states();
  EXPECT_EQ(after, before);
}

// Ctrl+C in the path menu ends trelvane.exe as it ends any console program (exit
// code 0xC000013A, of which a POSIX shell sees the low byte), with the
// console given back and the menu cleared away, as the end of a run leaves
// the screen.
TEST_F(WindowsConsole, CtrlCGivesTheConsoleBackCleared) {
  SideBySide panes;
  ASSERT_TRUE(open_menu(panes));
  // Until wine's console has made the terminal raw, Ctrl+C would be the
  // terminal's interrupt of the whole pane: a key that moved the bar shows
  // that the console reads the keys.
  panes.send_keys({"Down"});
  ASSERT_TRUE(panes.same_screens(menu_hint));
  panes.windows.send_keys({"C-c"});
  EXPECT_EQ(panes.windows.wait_for_exit(std::chrono::seconds(20)), 0x3A) << panes.windows.screen_text();
  const auto [before, after] = panes.windows_console_states();
  EXPECT_EQ(after, before);
  for (const auto& row : panes.windows_console())
    for (const e2e::DosCell& cell : row) ASSERT_EQ(cell, (e2e::DosCell{" ", 0x07}));
  EXPECT_EQ(panes.windows_drive_file("do.bat"), "@exit");
}

TEST_F(WindowsConsole, ScreensNeedAConsoleOf80By25) {
  SideBySide panes;
  panes.windows.resize(60, 20);
  panes.start("/INFO");
  EXPECT_EQ(panes.windows.wait_for_exit(std::chrono::seconds(60)), 2);
  EXPECT_TRUE(panes.windows.wait_for_text("tl: this screen needs a console window"));
}

}  // namespace
