// The terminal in a real terminal emulator whatever ends or stops the
// program: every signal whose default action ends it, a closed pipe, a file
// size limit, a stop and a continue, and a resize below 80 x 25 and back.
// After each, the pane's mode is what `stty -g` gave before the run, the
// cursor shows and mouse reporting is off.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/detached_process.h"
#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

using e2e::editor_store;
using e2e::editor_title;
using e2e::slurp;
using e2e::TmuxTerminal;
using e2e::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TerminalGivenBack : public e2e::InTerminal {};

void expect_given_back(TmuxTerminal& terminal, const std::string& mode_before) {
  EXPECT_EQ(terminal.terminal_mode(), mode_before);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_FALSE(terminal.mouse_reporting());
}

bool shows_a_window(TmuxTerminal& terminal) { return terminal.screen_text().find("╔") != std::string::npos; }

// The cells of the rectangle, rows and columns inclusive.
std::vector<std::vector<e2e::TerminalCell>> region(TmuxTerminal& terminal, int top, int left, int bottom, int right) {
  const auto cells = terminal.cells();
  std::vector<std::vector<e2e::TerminalCell>> part;
  for (int row = top; row <= bottom; ++row)
    part.emplace_back(cells[static_cast<std::size_t>(row)].begin() + left,
                      cells[static_cast<std::size_t>(row)].begin() + right + 1);
  return part;
}

TEST_F(TerminalGivenBack, EverySignalThatEndsTheProgramGivesTheTerminalBackAndClearsTheScreen) {
  struct Case {
    const char* name;
    int number;
  };
  const Case cases[] = {
      {"TERM", SIGTERM},     {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM},   {"XCPU", SIGXCPU},
      {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF}, {"IO", SIGIO},     {"PWR", SIGPWR},     {"STKFLT", SIGSTKFLT},
      {"SYS", SIGSYS},       {"TRAP", SIGTRAP}, {"QUIT", SIGQUIT}, {"RTMIN", SIGRTMIN}, {"RTMAX", SIGRTMAX},
  };
  TmuxTerminal terminal;
  const std::string store = editor_store({"C:\\DOS"});
  write_file(terminal.drive() / "PATH.CFG", store);
  terminal.type_line("ulimit -c 0; clear");  // no core files from the signals that dump one
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).rfind("$ ", 0) == 0; }));
  const std::string mode_before = terminal.terminal_mode();
  for (const Case& signal : cases) {
    SCOPED_TRACE(signal.name);
    // The directory argument, which /E does not use, tells this run from
    // those of other tests.
    terminal.start_tl("/E " + terminal.drive().string());
    ASSERT_TRUE(terminal.wait_for_text(editor_title));
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.mouse_reporting(); }));
    const pid_t program = e2e::find_process({e2e::tl_program(), "/E", terminal.drive().string()});
    ASSERT_GT(program, 0);
    ::kill(program, signal.number);
    EXPECT_EQ(terminal.wait_for_exit(), 128 + signal.number);
    // Cleared, the cursor at the top: what the shell says of the signal and
    // its prompt stand at the top, not inside the window.
    EXPECT_TRUE(terminal.wait_until(
        [&] { return terminal.row_text(0).rfind("$ ", 0) == 0 || terminal.row_text(1).rfind("$ ", 0) == 0; }));
    EXPECT_FALSE(shows_a_window(terminal));
    expect_given_back(terminal, mode_before);
    EXPECT_EQ(slurp(terminal.drive() / "PATH.CFG"), store);
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
  }
}

TEST_F(TerminalGivenBack, AClosedPipeOrAFileSizeLimitEndTheRunThroughItsOwnPath) {
  const std::string store = editor_store({"C:\\DOS"});
  {
    // The path menu's Esc line goes to standard output, a pipe no one reads.
    TmuxTerminal terminal;
    write_file(terminal.drive() / "PATH.CFG", store);
    const std::string mode_before = terminal.terminal_mode();
    terminal.start_tl("| true");
    ASSERT_TRUE(terminal.wait_for_text("[CR] Selects"));
    ASSERT_TRUE(terminal.mouse_reporting());
    terminal.send_keys({"Escape"});
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    expect_given_back(terminal, mode_before);
    EXPECT_FALSE(shows_a_window(terminal));
  }
  {
    // The store, 1600 bytes, is more than the limit lets a file grow to:
    // the save fails as on a full disk, and the old store stays.
    TmuxTerminal terminal;
    write_file(terminal.drive() / "PATH.CFG", store);
    const std::string mode_before = terminal.terminal_mode();
    terminal.start_tl("/E", "ulimit -f 1;");
    ASSERT_TRUE(terminal.wait_for_text(editor_title));
    terminal.send_text("X");
    terminal.send_keys({"F10"});
    ASSERT_TRUE(terminal.wait_for_text("Could Not Open Configuration ..press any key"));
    terminal.send_keys({"Space"});
    EXPECT_EQ(terminal.wait_for_exit(), 2);
    EXPECT_TRUE(terminal.wait_for_text("the editor's text is kept in"));
    expect_given_back(terminal, mode_before);
    EXPECT_EQ(slurp(terminal.drive() / "PATH.CFG"), store);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(terminal.drive())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"PATH.CFG", "PATH.CFG.unsaved", "do.bat"}))
        << "the store, the kept text and do.bat, no file half written";
  }
}

TEST_F(TerminalGivenBack, AStopGivesTheTerminalBackAndTheContinueTakesItAgain) {
  TmuxTerminal terminal;
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS", "C:\\UTIL"}));
  const std::string mode_before = terminal.terminal_mode();
  terminal.start_tl("/E " + terminal.drive().string());
  ASSERT_TRUE(terminal.wait_for_text(editor_title));
  // Ctrl+Z is a key like any other; Home first keeps field 1's text.
  terminal.send_keys({"Home", "C-z", "Down"});
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor_row() == 4; }));
  const auto window = region(terminal, 1, 2, 23, 77);
  const pid_t program = e2e::find_process({e2e::tl_program(), "/E", terminal.drive().string()});
  ASSERT_GT(program, 0);

  ::kill(program, SIGTSTP);
  EXPECT_TRUE(terminal.wait_until([&] { return !terminal.mouse_reporting() && !shows_a_window(terminal); }));
  expect_given_back(terminal, mode_before);

  ::kill(program, SIGCONT);
  EXPECT_TRUE(terminal.wait_until([&] { return region(terminal, 1, 2, 23, 77) == window; }));
  EXPECT_TRUE(terminal.mouse_reporting());
  EXPECT_NE(terminal.terminal_mode(), mode_before) << "raw mode again";
  EXPECT_EQ(terminal.cursor_row(), 4);
  terminal.send_keys({"Home"});
  terminal.send_text("D");
  ASSERT_TRUE(terminal.wait_for_text("D:\\UTIL"));
  terminal.send_keys({"F10"});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "PATH.CFG"), editor_store({"C:\\DOS", "D:\\UTIL"}));
  expect_given_back(terminal, mode_before);
}

TEST_F(TerminalGivenBack, AResizeBelow80x25AndBackShowsExactlyTheCellsTheProgramDrew) {
  TmuxTerminal terminal;
  write_file(terminal.drive() / "PATH.CFG", editor_store({"C:\\DOS", "C:\\UTIL"}));
  terminal.start_tl("/E");
  ASSERT_TRUE(terminal.wait_for_text(editor_title));
  terminal.send_keys({"Down"});
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor_row() == 4; }));
  const auto window = region(terminal, 1, 2, 23, 77);

  terminal.resize(60, 20);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.size() == "60x20"; }));
  terminal.send_keys({"Up", "Down"});  // read while too small; shown once it is large enough
  terminal.resize(80, 25);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor_row() == 4; }));
  EXPECT_TRUE(terminal.wait_until([&] { return region(terminal, 1, 2, 23, 77) == window; })) << terminal.screen_text();
  // Around the window the terminal was cleared: nothing the shell had shown
  // is left half wrapped there.
  const auto cells = terminal.cells();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      if (row >= 1 && row <= 23 && column >= 2 && column <= 77) continue;
      EXPECT_EQ(cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].glyph, " ")
          << row << "," << column;
    }
  }
  terminal.send_keys({"F10"});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
}

}  // namespace
