// The edges of a real terminal: every screen in 80 x 24, the one line said
// while the terminal is smaller and the screen drawn again after it, a click
// that means its cell, and the quick edit's field following its cursor.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

using e2e::cell_text;
using e2e::editor_store;
using e2e::padded;
using e2e::slurp;
using e2e::TmuxTerminal;
using e2e::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An SGR mouse report of the left button pressed and let go on a 0-based cell.
std::string click_at(int row, int column) {
  const std::string cell = std::to_string(column + 1) + ";" + std::to_string(row + 1);
  return "\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m";
}

class SmallTerminal : public e2e::InTerminal {
 protected:
  void SetUp() override {
    InTerminal::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(fs::exists(TRELVANE_HELP_FILE));
  }
  // A pane of 80 x 24 with the help file in the shell's (and the
  // program's) current directory.
  static void make_80_by_24(TmuxTerminal& terminal) {
    fs::copy_file(TRELVANE_HELP_FILE, terminal.drive() / "PATH.HLP");
    terminal.resize(80, 24);
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.size() == "80x24"; }));
  }
  // The quick edit at 80x24 of a PATH of 103 characters, which the field's
  // 71 cells cannot show whole; gives the PATH.
  static std::string start_quick_edit_of_a_long_path(TmuxTerminal& terminal) {
    std::string path;
    for (int i = 0; path.size() < 103; ++i) path += "/opt/tool" + std::to_string(i) + "/bin:";
    path.resize(103);
    make_80_by_24(terminal);
    terminal.start_tl("/Q", "PATH='" + path + "'");
    return path;
  }
};

// Each screen shows its window whole on the 24 rows, F1 shows the help over
// it, and the screen works on.
TEST_F(SmallTerminal, EveryScreenShowsItsWindowIn80By24) {
  const struct {
    const char* name;
    const char* arguments;
    const char* environment;
    std::vector<std::string> keys_before;
    int top_row;  // a text of the window's top row, and of its bottom row
    std::string top_text;
    int bottom_row;
    std::string bottom_text;
    std::string help_heading;  // empty: no help on this screen
    std::vector<std::string> end_keys;
  } screens[] = {
      {"path menu", "", "", {}, 6, " Trelvane 2.3 ", 12, "[CR] Selects [ESC] Exits", "The path menu", {"Enter"}},
      {"menu editor", "/E", "", {}, 1, "Press [F10] to Save and Exit", 23, "╚══", "The menu editor", {"F10"}},
      {"quick edit",
       "/Q",
       "PATH=/usr/bin:/bin",
       {},
       10,
       "[ Edit Current Path",
       14,
       "╚══",
       "Quick edit of the current PATH",
       {"F10"}},
      {"size report", "/SIZE", "", {}, 4, "Trelvane 2.3", 20, "└──", "", {}},
      {"information page 1", "/INFO", "", {"Up"}, 7, "PATH  Information", 16, "╙──", "", {"Escape"}},
      {"information page 15", "/INFO", "", {"Down"}, 0, "Page 15", 23, "╙──", "", {"Escape"}},
  };
  for (const auto& screen : screens) {
    TmuxTerminal terminal;
    make_80_by_24(terminal);
    write_file(terminal.drive() / "PATH.CFG", editor_store({"/usr/bin", "/bin"}));
    terminal.start_tl(screen.arguments, screen.environment);
    if (!screen.keys_before.empty()) {
      ASSERT_TRUE(terminal.wait_for_text("PgUp PgDn"));
      terminal.send_keys(screen.keys_before);
    }
    ASSERT_TRUE(terminal.wait_for_text(screen.top_text)) << screen.name << "\n" << terminal.screen_text();
    EXPECT_NE(terminal.row_text(screen.top_row).find(screen.top_text), std::string::npos) << screen.name << "\n"
                                                                                          << terminal.screen_text();
    EXPECT_NE(terminal.row_text(screen.bottom_row).find(screen.bottom_text), std::string::npos)
        << screen.name << "\n"
        << terminal.screen_text();
    if (!screen.help_heading.empty()) {
      const auto before = terminal.cells();
      terminal.send_keys({"F1"});
      ASSERT_TRUE(terminal.wait_for_text(screen.help_heading)) << screen.name << "\n" << terminal.screen_text();
      EXPECT_EQ(cell_text(terminal, 23, 1, 1), "└") << screen.name << ": the help window's bottom row";
      terminal.send_keys({"Escape"});
      ASSERT_TRUE(terminal.wait_until([&] { return terminal.cells()[12] == before[12]; })) << terminal.screen_text();
    }
    terminal.send_keys(screen.end_keys);
    EXPECT_EQ(terminal.wait_for_exit(), 0) << screen.name;
  }
}

TEST_F(SmallTerminal, TheUsageScreenAndTheCommandsWithoutAScreenRunIn80By24) {
  TmuxTerminal terminal;
  make_80_by_24(terminal);
  terminal.start_tl("'/?'");
  EXPECT_EQ(terminal.wait_for_exit(), 1);
  EXPECT_TRUE(terminal.wait_for_text("TL /?          Help screen")) << terminal.screen_text();
  terminal.start_tl("/S", "PATH=/usr/bin:/bin");
  EXPECT_EQ(terminal.wait_for_exit(), 1);
}

// Narrower than 80 columns the menu says so in one line; back at 80 x 24 it
// stands as it stood, cell for cell, and takes the keys read meanwhile.
TEST_F(SmallTerminal, AResizeBelow80By24SaysTheSizeNeededAndThenRedrawsTheMenu) {
  TmuxTerminal terminal;
  make_80_by_24(terminal);
  write_file(terminal.drive() / "PATH.CFG", editor_store({"/usr/bin", "/bin", "/sbin"}));
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits"));
  terminal.send_keys({"Down"});
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cells()[8][5].background == e2e::xterm_colour::black; }));
  const auto menu = terminal.cells();

  terminal.resize(79, 24);
  ASSERT_TRUE(terminal.wait_for_text("Trelvane needs 80x24 (this is 79x24)")) << terminal.screen_text();
  EXPECT_EQ(terminal.row_text(0).substr(0, 36), "Trelvane needs 80x24 (this is 79x24)");
  for (int row = 1; row < 24; ++row) EXPECT_EQ(terminal.row_text(row), std::string(80, ' ')) << row;

  terminal.resize(80, 24);
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits"));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cells()[8] == menu[8]; }));
  const auto again = terminal.cells();
  for (int row = 6; row <= 12; ++row)
    EXPECT_EQ(again[static_cast<std::size_t>(row)], menu[static_cast<std::size_t>(row)]) << row;
  // Around the frame the terminal was cleared.
  for (int row = 0; row < 24; ++row)
    if (row < 6 || row > 12) {
      EXPECT_EQ(terminal.row_text(row), std::string(80, ' ')) << row;
    }
  terminal.send_keys({"Enter"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded("/bin", 70));
}

// With the bar on entry 1, a click on entry 4's row chooses entry 4; a click
// beside the entries does nothing.
TEST_F(SmallTerminal, AClickChoosesTheEntryItWasMadeOn) {
  TmuxTerminal terminal;
  make_80_by_24(terminal);
  write_file(terminal.drive() / "PATH.CFG", editor_store({"/one", "/two", "/three", "/four", "/five"}));
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits"));
  ASSERT_TRUE(terminal.mouse_reporting());
  terminal.send_bytes(click_at(18, 40));  // below the frame
  terminal.send_bytes(click_at(6, 40));   // on the frame
  terminal.send_bytes(click_at(10, 12));  // entry 4
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded("/four", 70));
}

TEST_F(SmallTerminal, AClickOnAFieldOfTheEditorPutsTheCursorThere) {
  TmuxTerminal terminal;
  make_80_by_24(terminal);
  write_file(terminal.drive() / "PATH.CFG", editor_store({"/usr/bin", "/bin", "/opt/tools"}));
  terminal.start_tl("/E");
  ASSERT_TRUE(terminal.wait_for_text("/opt/tools"));
  terminal.send_bytes(click_at(5, 7 + 5));  // field 3, position 5
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor_row() == 5 && terminal.cursor_column() == 12; }));
  terminal.send_text("X");
  ASSERT_TRUE(terminal.wait_for_text("/opt/Xools"));
  terminal.send_keys({"F10"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "PATH.CFG"), editor_store({"/usr/bin", "/bin", "/opt/Xools"}));
}

// A PATH of 103 characters: End takes the cursor to the field's last place,
// as on DOS, and the field shows it there; what is typed there is seen at
// the cursor and written where it was seen.
TEST_F(SmallTerminal, TheQuickEditShowsWhatIsTypedAfterALongPath) {
  TmuxTerminal terminal;
  const std::string path = start_quick_edit_of_a_long_path(terminal);
  ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
  terminal.send_keys({"End"});
  terminal.send_text(";/x");
  const std::string shown = (padded(path, 149) + "x").substr(79);
  ASSERT_TRUE(terminal.wait_until([&] { return cell_text(terminal, 12, 6, 71) == shown; })) << terminal.screen_text();
  EXPECT_EQ(terminal.cursor_row(), 12);
  EXPECT_EQ(terminal.cursor_column(), 76);
  terminal.send_keys({"F10"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded(path, 149) + "x");
}

// After the text, where the cursor starts, a key that moves it keeps the
// text, and what is typed follows it in sight.
TEST_F(SmallTerminal, TheQuickEditAppendsInSightToALongPath) {
  TmuxTerminal terminal;
  const std::string path = start_quick_edit_of_a_long_path(terminal);
  ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
  terminal.send_keys({"Left", "Right"});
  terminal.send_text(";/x");
  const std::string typed = path + ";/x";
  const std::string shown = typed.substr(typed.size() - 70) + " ";
  ASSERT_TRUE(terminal.wait_until([&] { return cell_text(terminal, 12, 6, 71) == shown; })) << terminal.screen_text();
  EXPECT_EQ(terminal.cursor_column(), 76);
  terminal.send_keys({"F10"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + padded(typed, 150));
}

}  // namespace
