// The path menu, the menu editor and the quick edit in a real terminal:
// keys as the terminal sends them, the mouse as its reports, the colours
// the pane shows, and the files left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

using e2e::cell_text;
using e2e::editor_store;
using e2e::padded;
using e2e::slurp;
using e2e::write_file;

using e2e::TmuxTerminal;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace e2e::xterm_colour;

// An SGR mouse report: motion with no button, or a button's release, at a
// 0-based cell.
std::string pointer_at(int row, int column) {
  return "\x1b[<35;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "M";
}
std::string release_at(int button, int row, int column) {
  return "\x1b[<" + std::to_string(button == 0 ? 0 : 2) + ";" + std::to_string(column + 1) + ";" +
         std::to_string(row + 1) + "m";
}

class MenuInTerminal : public e2e::InTerminal {};

TEST_F(MenuInTerminal, AFirstRunOpensTheEditorAndF10CreatesTheStore) {
  TmuxTerminal terminal;
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("Press [F10] to Save and Exit"));
  const auto cells = terminal.cells();
  EXPECT_EQ(cell_text(terminal, 1, 12, 57), "[ Up/Down Arrows To Edit.  Press [F10] to Save and Exit ]");
  EXPECT_EQ(cells[1][12].foreground, light_green);
  EXPECT_EQ(cells[1][12].background, blue);
  EXPECT_EQ(cells[1][2].glyph, "╔");
  EXPECT_EQ(cells[1][2].foreground, light_cyan);
  EXPECT_EQ(cells[1][2].background, light_grey);
  EXPECT_EQ(cells[3][7].background, light_grey);
  EXPECT_EQ(cells[3][7].foreground, white);
  EXPECT_EQ(cells[4][7].foreground, light_green);
  EXPECT_EQ(terminal.cursor_row(), 3);
  EXPECT_EQ(terminal.cursor_column(), 7);
  EXPECT_TRUE(terminal.mouse_reporting());

  terminal.send_keys({"F10"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "PATH.CFG"), editor_store({}));
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
  EXPECT_FALSE(terminal.mouse_reporting());
}

TEST_F(MenuInTerminal, TheEditorSavesWhatWasTypedWithF10) {
  TmuxTerminal terminal;
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS", "C:\\UTIL"}));
  terminal.start_tl("/e");
  ASSERT_TRUE(terminal.wait_for_text("C:\\UTIL"));
  terminal.send_text("D:\\NEW");        // replaces field 1
  terminal.send_keys({"Down", "End"});  // field 2, after its text
  terminal.send_text(";X");
  terminal.send_keys({"Tab", "C-y"});  // field 3 and every later one blank
  ASSERT_TRUE(terminal.wait_for_text("C:\\UTIL;X"));
  terminal.send_keys({"C-End"});  // the last position of field 20
  terminal.send_text("Z");
  terminal.send_keys({"C-Home"});  // the start of field 1
  terminal.send_text("Q");
  terminal.send_keys({"C-Right"});  // no further word: field 2's first word
  terminal.send_text("Y");
  terminal.send_keys({"End", "BSpace"});
  ASSERT_TRUE(terminal.wait_for_text("Y:\\UTIL; "));
  terminal.send_keys({"F10"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  std::vector<std::string> texts = {"Q:\\NEW", "Y:\\UTIL;"};
  texts.resize(20);
  texts[19] = std::string(69, ' ') + "Z";
  EXPECT_EQ(slurp(terminal.drive() / "PATH.CFG"), editor_store(texts));
}

TEST_F(MenuInTerminal, TheMenuShowsItsFrameAndEnterWritesTheEntry) {
  TmuxTerminal terminal;
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS"}));
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits"));
  const auto cells = terminal.cells();
  for (int row = 6; row <= 12; ++row) {
    EXPECT_EQ(cells[row][2].foreground, yellow) << row;
    EXPECT_EQ(cells[row][2].background, blue) << row;
    EXPECT_EQ(cells[row][77].foreground, yellow) << row;
  }
  EXPECT_EQ(cells[6][2].glyph, "╒");
  EXPECT_EQ(cells[12][77].glyph, "╛");
  EXPECT_EQ(cell_text(terminal, 6, 29, 14), " Trelvane 2.3 ");
  EXPECT_EQ(cells[6][30].foreground, red);
  EXPECT_EQ(cells[6][30].background, blue);
  EXPECT_EQ(cells[6][39].foreground, light_green);
  EXPECT_EQ(cell_text(terminal, 7, 5, 6), "C:\\DOS");
  EXPECT_EQ(cells[7][5].foreground, white);
  EXPECT_EQ(cells[7][5].background, black);
  EXPECT_EQ(cells[8][5].foreground, light_cyan);
  EXPECT_EQ(cells[8][5].background, blue);

  terminal.send_keys({"Enter"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=C:\\DOS" + std::string(64, ' '));
}

TEST_F(MenuInTerminal, TheMenuIsChosenWithArrowsAndEnter) {
  TmuxTerminal terminal;
  write_file(terminal.drive() / "PATH.CFG", editor_store({"A:\\", "B:\\", "C:\\", "D:\\", "E:\\", "F:\\", "G:\\"}));
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects"));
  terminal.send_keys({"Down", "Down", "Down", "Down", "Down", "Down", "Up"});
  // Six Downs scroll the list by two rows; Up puts the bar on the fourth.
  ASSERT_TRUE(terminal.wait_until(
      [&] { return terminal.cells()[10][5].background == black && cell_text(terminal, 7, 5, 3) == "C:\\"; }));
  EXPECT_EQ(cell_text(terminal, 10, 5, 3), "F:\\");
  EXPECT_EQ(cell_text(terminal, 11, 5, 3), "G:\\");
  terminal.send_keys({"End", "Home", "PageDown", "Enter"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded("F:\\", 70));
}

TEST_F(MenuInTerminal, EscInTheMenuPrintsTheAbortLine) {
  TmuxTerminal terminal;
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS"}));
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects"));
  terminal.send_keys({"Escape"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_TRUE(terminal.wait_for_text("Trelvane Aborted by [ESC] key"));
  EXPECT_EQ(cell_text(terminal, 1, 0, 30), " Trelvane Aborted by [ESC] key");
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
  EXPECT_FALSE(terminal.mouse_reporting());
}

TEST_F(MenuInTerminal, TheMouseMovesTheBarItsClickChoosesAnEntryAndItsRightButtonLeaves) {
  const std::string store = editor_store({"A:\\", "B:\\", "C:\\", "D:\\"});
  {
    TmuxTerminal terminal;
    write_file(terminal.drive() / "PATH.CFG", store);
    terminal.start_tl("");
    ASSERT_TRUE(terminal.wait_for_text("[CR] Selects"));
    ASSERT_TRUE(terminal.mouse_reporting());
    // Wherever the pointer is, the program takes it as row 12, column 40;
    // three rows down is past row 14: Down.
    terminal.send_bytes(pointer_at(20, 10));
    terminal.send_bytes(pointer_at(23, 10));
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.cells()[8][5].background == black; }));
    terminal.send_bytes(pointer_at(24, 10));
    terminal.send_bytes(pointer_at(24, 10 + 5));  // one row down stays in the band; five columns right: Right
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.cells()[9][5].background == black; }));
    // A release below the frame is beside the entries: nothing. One on an
    // entry chooses it, wherever the bar is.
    terminal.send_bytes(release_at(0, 24, 15));
    terminal.send_bytes(release_at(0, 10, 15));
    ASSERT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded("D:\\", 70));
  }
  {
    TmuxTerminal terminal;
    write_file(terminal.drive() / "PATH.CFG", store);
    terminal.start_tl("");
    ASSERT_TRUE(terminal.wait_for_text("[CR] Selects"));
    terminal.send_bytes(release_at(1, 5, 5));
    ASSERT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_TRUE(terminal.wait_for_text("Trelvane Aborted by [ESC] key"));
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
  }
}

TEST_F(MenuInTerminal, TheQuickEditWritesAll150Characters) {
  {
    TmuxTerminal terminal;
    terminal.start_tl("/Q", "PATH='C:\\DOS;C:\\UTIL'");
    ASSERT_TRUE(terminal.wait_for_text("[ Edit Current Path          [F10] Save & Exit ]"));
    EXPECT_EQ(cell_text(terminal, 12, 6, 14), "C:\\DOS;C:\\UTIL");
    EXPECT_EQ(terminal.cells()[12][6].foreground, white);
    EXPECT_EQ(terminal.cells()[12][6].background, light_grey);
    EXPECT_EQ(terminal.cursor_row(), 12);
    EXPECT_EQ(terminal.cursor_column(), 20);
    EXPECT_FALSE(terminal.mouse_reporting());
    terminal.send_keys({"F10"});
    ASSERT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=C:\\DOS;C:\\UTIL" + std::string(136, ' '));
  }
  {
    // Edits accepted with Enter stay; Esc ends with them and drops the rest.
    TmuxTerminal terminal;
    terminal.start_tl("/q", "PATH='C:\\DOS'");
    ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
    terminal.send_keys({"Insert"});
    terminal.send_text(";C:\\BIN");
    terminal.send_keys({"Enter", "Home"});
    terminal.send_text("X");
    ASSERT_TRUE(terminal.wait_for_text("X:\\DOS;C:\\BIN"));
    terminal.send_keys({"Escape"});
    ASSERT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded("C:\\DOS;C:\\BIN", 150));
  }
  {
    // A terminal sends Enter for Ctrl+Enter; Ctrl+J stands in for it.
    TmuxTerminal terminal;
    terminal.start_tl("/Q", "PATH='C:\\DOS'");
    ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
    terminal.send_keys({"Insert"});
    terminal.send_text(";D:\\");
    terminal.send_keys({"C-j", "Escape"});
    ASSERT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded("C:\\DOS;D:\\", 150));
  }
}

}  // namespace
