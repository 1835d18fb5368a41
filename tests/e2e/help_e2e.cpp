// The context help in a real terminal: F1 over the path menu, the menu
// editor and the quick edit, paging, a cross-reference followed, and the
// screen underneath given back as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

using e2e::editor_store;
using e2e::slurp;
using e2e::write_file;

using e2e::TmuxTerminal;
namespace fs = std::filesystem;

// On the path menu, F1 shows its help from the help file; Esc leaves the
// help, then the menu.
void expect_the_path_menus_help(TmuxTerminal& terminal) {
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits"));
  terminal.send_keys({"F1"});
  ASSERT_TRUE(terminal.wait_for_text("The path menu")) << terminal.screen_text();
  EXPECT_EQ(terminal.screen_text().find("Help file not found"), std::string::npos);
  terminal.send_keys({"Escape"});
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.screen_text().find("[ Help ]") == std::string::npos; }));
  terminal.send_keys({"Escape"});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
}

std::string cell_text(const std::vector<std::vector<e2e::TerminalCell>>& cells, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column + i)].glyph;
  return text;
}

// The cells from row 2 down. The shell's command line above them wraps onto
// row 1, under the help window; the terminal cannot be asked what it shows
// there, so a cell the program never drew comes back blank.
bool same_cells(const std::vector<std::vector<e2e::TerminalCell>>& a,
                const std::vector<std::vector<e2e::TerminalCell>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t row = 2; row < a.size(); ++row) {
    if (a[row].size() != b[row].size()) return false;
    for (std::size_t column = 0; column < a[row].size(); ++column) {
      const e2e::TerminalCell& x = a[row][column];
      const e2e::TerminalCell& y = b[row][column];
      if (x.glyph != y.glyph || x.foreground != y.foreground || x.background != y.background || x.blink != y.blink)
        return false;
    }
  }
  return true;
}

using namespace e2e::xterm_colour;

const std::string dashes5 = "─────";

class HelpInTerminal : public e2e::InTerminal {
 protected:
  void SetUp() override {
    InTerminal::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(fs::exists(TRELVANE_HELP_FILE));
  }
  // The shell starts in the drive directory: PATH.HLP there is in the
  // program's current directory.
  static void install_help(TmuxTerminal& terminal) { fs::copy_file(TRELVANE_HELP_FILE, terminal.drive() / "PATH.HLP"); }
};

TEST_F(HelpInTerminal, F1InThePathMenuPagesFollowsAReferenceAndGivesTheMenuBack) {
  TmuxTerminal terminal;
  install_help(terminal);
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS", "C:\\BIN;C:\\DOS"}));
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits"));
  const auto menu = terminal.cells();
  const bool cursor_visible = terminal.cursor_visible();
  const int cursor_row = terminal.cursor_row();
  const int cursor_column = terminal.cursor_column();

  terminal.send_keys({"F1"});
  ASSERT_TRUE(terminal.wait_for_text("[ Help ]")) << terminal.screen_text();
  ASSERT_TRUE(terminal.wait_for_text("─PgDn─"));
  auto help = terminal.cells();
  EXPECT_EQ(cell_text(help, 1, 36, 8), "[ Help ]");
  EXPECT_EQ(help[1][36].foreground, yellow);
  EXPECT_EQ(help[1][36].background, red);
  EXPECT_EQ(help[1][1].glyph, "┌");
  EXPECT_EQ(help[23][78].glyph, "┘");
  EXPECT_EQ(help[12][78].foreground, yellow);
  EXPECT_EQ(help[12][78].background, red);
  EXPECT_EQ(cell_text(help, 2, 2, 13), "The path menu");
  EXPECT_EQ(help[2][2].foreground, white);
  EXPECT_EQ(help[2][2].background, red);
  EXPECT_EQ(help[4][2].foreground, light_grey);  // the body text
  EXPECT_EQ(cell_text(help, 23, 53, 9), dashes5 + "PgDn");
  EXPECT_EQ(help[23][53].foreground, yellow);
  EXPECT_FALSE(terminal.cursor_visible());

  terminal.send_keys({"PageDown"});
  ASSERT_TRUE(terminal.wait_for_text("The path menu: where the choice goes"));
  help = terminal.cells();
  EXPECT_EQ(cell_text(help, 23, 53, 9), dashes5 + "PgUp");

  // "Stored paths" is the only reference on the page that begins with S.
  terminal.send_keys({"s", "Enter"});
  ASSERT_TRUE(terminal.wait_for_text("The stored paths")) << terminal.screen_text();
  EXPECT_EQ(cell_text(terminal.cells(), 2, 2, 16), "The stored paths");
  EXPECT_NE(terminal.screen_text().find("folder ~/.config/trelvane"), std::string::npos) << "the host's folder";

  terminal.send_keys({"Escape"});
  ASSERT_TRUE(terminal.wait_until([&] { return same_cells(terminal.cells(), menu); })) << terminal.screen_text();
  EXPECT_EQ(terminal.cursor_visible(), cursor_visible);
  EXPECT_EQ(terminal.cursor_row(), cursor_row);
  EXPECT_EQ(terminal.cursor_column(), cursor_column);

  terminal.send_keys({"Down", "Enter"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=C:\\BIN;C:\\DOS" + std::string(57, ' '));
}

TEST_F(HelpInTerminal, WithoutTheHelpFileF1SaysSoAndAKeyGivesTheMenuBack) {
  TmuxTerminal terminal;
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS"}));
  terminal.start_tl("");
  ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits"));
  const auto menu = terminal.cells();
  terminal.send_keys({"F1"});
  ASSERT_TRUE(terminal.wait_for_text("Help file not found:  PATH.HLP"));
  const auto help = terminal.cells();
  EXPECT_EQ(cell_text(help, 2, 2, 30), "Help file not found:  PATH.HLP");
  EXPECT_EQ(cell_text(help, 3, 2, 24), "Press a key to continue.");
  EXPECT_EQ(help[2][2].foreground, white);
  terminal.send_keys({"x"});
  ASSERT_TRUE(terminal.wait_until([&] { return same_cells(terminal.cells(), menu); })) << terminal.screen_text();
  terminal.send_keys({"Escape"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
}

// An installed tree finds its help from the program's own place, also
// after it was moved, with no wrapper and from a folder without PATH.HLP.
TEST_F(HelpInTerminal, AMovedInstalledTreeFindsItsHelpFromAnywhere) {
  TmuxTerminal terminal;
  const fs::path base = terminal.drive().parent_path();
  const std::string install = e2e::shell_quote(TRELVANE_CMAKE_COMMAND) + " --install " +
                              e2e::shell_quote(TRELVANE_BUILD_DIR) + " --prefix " +
                              e2e::shell_quote((base / "installed").string()) + " > " +
                              e2e::shell_quote((base / "install.log").string()) + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << slurp(base / "install.log");
  fs::rename(base / "installed", base / "moved");
  write_file(terminal.drive() / "PATH.CFG", editor_store({"/usr/bin"}));
  terminal.type_line("cd /");
  terminal.start_program(e2e::shell_quote((base / "moved" / "bin" / "tl").string()), "", "", false);
  expect_the_path_menus_help(terminal);
}

TEST_F(HelpInTerminal, TheHelpFolderSettingIsSearchedInsteadOfTheWorkingDirectory) {
  TmuxTerminal terminal;
  fs::create_directories(terminal.drive() / "help");
  fs::copy_file(TRELVANE_HELP_FILE, terminal.drive() / "help" / "PATH.HLP");
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS"}));
  // Named relative to the working directory, which holds no PATH.HLP.
  terminal.start_tl("", "TRELVANE_HELP_DIR=help");
  expect_the_path_menus_help(terminal);
}

TEST_F(HelpInTerminal, TheEditorsShowTheirOwnHelp) {
  const struct {
    const char* arguments;
    const char* environment;
    const char* heading;
  } screens[] = {
      {"/E", "", "The menu editor"},
      {"/Q", "PATH='C:\\DOS'", "Quick edit of the current PATH"},
  };
  for (const auto& screen : screens) {
    TmuxTerminal terminal;
    install_help(terminal);
    write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS"}));
    terminal.start_tl(screen.arguments, screen.environment);
    ASSERT_TRUE(terminal.wait_for_text("[F10]")) << screen.arguments;
    const auto before = terminal.cells();
    terminal.send_keys({"F1"});
    ASSERT_TRUE(terminal.wait_for_text(screen.heading)) << terminal.screen_text();
    EXPECT_EQ(cell_text(terminal.cells(), 2, 2, static_cast<int>(std::string(screen.heading).size())), screen.heading);
    terminal.send_keys({"Escape"});
    ASSERT_TRUE(terminal.wait_until([&] { return same_cells(terminal.cells(), before); })) << terminal.screen_text();
    // The field goes on as before: the first character typed still replaces it.
    terminal.send_keys({"X", "F10"});
    ASSERT_EQ(terminal.wait_for_exit(), 0) << screen.arguments;
    if (std::string(screen.arguments) == "/Q")
      EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=X" + std::string(149, ' '));
    else
      EXPECT_EQ(slurp(terminal.drive() / "PATH.CFG").substr(0, 70), "X" + std::string(69, ' '));
  }
}

}  // namespace
