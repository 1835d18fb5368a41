// The command-line commands in a real terminal and without one: what only
// a terminal shows (colours, what stays on the screen, the terminal given
// back) and what a pipeline sees.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "support/detached_process.h"
#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

using e2e::slurp;

using e2e::TmuxTerminal;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace e2e::xterm_colour;

class CommandLineInTerminal : public e2e::InTerminal {};

int find_row(TmuxTerminal& terminal, const std::string& text) {
  for (int row = 0; row < 25; ++row)
    if (terminal.row_text(row).find(text) != std::string::npos) return row;
  return -1;
}

TEST_F(CommandLineInTerminal, UsageBannerIsDrawnInOneColourAndTheListInTheDefault) {
  TmuxTerminal terminal;
  terminal.start_tl("/?");
  ASSERT_EQ(terminal.wait_for_exit(), 1);
  const auto screen = terminal.cells();
  std::set<int> banner_colours;
  int banner_cells = 0;
  for (const auto& row : screen) {
    for (const auto& cell : row) {
      if (cell.glyph == "║" || cell.glyph == "═" || cell.glyph == "╥" || cell.glyph == "╨") {
        banner_colours.insert(cell.foreground);
        EXPECT_EQ(cell.background, -1);
        ++banner_cells;
      }
    }
  }
  EXPECT_GT(banner_cells, 40);
  EXPECT_EQ(banner_colours.size(), 1u);
  EXPECT_NE(*banner_colours.begin(), -1) << "the banner is written in the colour the program chose";

  const int usage_row = find_row(terminal, "Usage:   TL [option/path] [path]");
  ASSERT_GE(usage_row, 0);
  for (const auto& cell : screen[static_cast<std::size_t>(usage_row)]) EXPECT_EQ(cell.foreground, -1);
  EXPECT_EQ(find_row(terminal, "TL /?          Help screen") + 1, terminal.cursor_row())
      << "the prompt follows on the line after the last usage line";
}

TEST_F(CommandLineInTerminal, ShowPathWritesTheTitleAndLabelInColourAndTheValueToStandardOutput) {
  TmuxTerminal terminal;
  terminal.start_tl("/S > path.txt", "PATH='C:\\DOS;C:\\BIN'");
  ASSERT_EQ(terminal.wait_for_exit(), 1);
  EXPECT_EQ(slurp(terminal.drive() / "path.txt"), "C:\\DOS;C:\\BIN\n");

  const int title_row = find_row(terminal, " Trelvane 2.3");
  const int label_row = find_row(terminal, "  PATH = ");
  ASSERT_GE(title_row, 0);
  ASSERT_EQ(label_row, title_row + 2);
  const auto screen = terminal.cells();
  for (int column = 1; column <= 12; ++column)
    EXPECT_EQ(screen[title_row][column].foreground, yellow) << "column " << column;
  for (int column = 2; column <= 7; ++column)
    EXPECT_EQ(screen[label_row][column].foreground, light_red) << "column " << column;
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
}

TEST_F(CommandLineInTerminal, ShowPathValueFollowsTheLabelUncoloured) {
  TmuxTerminal terminal;
  terminal.start_tl("/S", "PATH='X:\\TOOLS'");
  ASSERT_EQ(terminal.wait_for_exit(), 1);
  const int label_row = find_row(terminal, "  PATH = X:\\TOOLS");
  ASSERT_GE(label_row, 0);
  const auto screen = terminal.cells();
  for (int column = 9; column < 17; ++column) EXPECT_EQ(screen[label_row][column].foreground, -1);
}

// Only a run that drew on the screen clears it at its end: what the user
// had on the terminal stays after a command that draws nothing.
TEST_F(CommandLineInTerminal, OnlyARunThatDrewClearsTheScreen) {
  struct Run {
    const char* arguments;
    bool clears;
  };
  for (const Run& run : {Run{"/A /x", false}, Run{"/D /bin", false}, Run{"'/usr/bin;/bin'", false},
                         Run{"--version", false}, Run{"", true}}) {
    SCOPED_TRACE(run.arguments);
    TmuxTerminal terminal;
    e2e::write_file(terminal.drive() / "PATH.CFG", e2e::editor_store({"/usr/bin"}));
    terminal.type_line("echo before");
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(1).rfind("before", 0) == 0; }));
    terminal.start_tl(run.arguments, "PATH='/usr/bin;/bin'");
    if (run.clears) {
      ASSERT_TRUE(terminal.wait_for_text("[CR] Selects"));
      terminal.send_keys({"Escape"});
    }
    ASSERT_EQ(terminal.wait_for_exit(), 0);
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(terminal.cursor_row()).rfind("$ ", 0) == 0; }));
    EXPECT_EQ(terminal.row_text(1).rfind("before", 0) == 0, !run.clears) << terminal.screen_text();
  }
}

TEST_F(CommandLineInTerminal, NewPathKeepsItsCaseAndTheScreen) {
  TmuxTerminal terminal;
  terminal.start_tl("'/usr/bin;/Opt/X'");
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=/usr/bin;/Opt/X");
}

TEST_F(CommandLineInTerminal, BatchFileSettingNamesTheFileThatStandsForDoBat) {
  TmuxTerminal terminal;
  fs::create_directories(terminal.drive() / "runs");
  // Named relative to the working directory, the drive directory here.
  terminal.start_tl("/A /opt/x", "PATH=/usr/bin TRELVANE_BATCH=runs/one.bat");
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "runs" / "one.bat"), "@PATH=/usr/bin;/opt/x");
  EXPECT_FALSE(fs::exists(terminal.drive() / "do.bat"));

  terminal.start_tl("/A /opt/x", "TRELVANE_BATCH=missing/one.bat");
  EXPECT_EQ(terminal.wait_for_exit(), 2);
  EXPECT_TRUE(terminal.wait_for_text("tl: cannot write the batch file missing/one.bat"));
}

TEST_F(CommandLineInTerminal, TerminalIsGivenBackAsItWasFound) {
  TmuxTerminal terminal;
  terminal.type_line("stty -g > before.txt");
  terminal.start_tl("/Q");
  // The quick edit waits for a key; Esc ends it.
  ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
  terminal.send_keys({"Escape"});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  terminal.type_line("stty -g > after.txt");
  ASSERT_TRUE(terminal.wait_until([&] { return !slurp(terminal.drive() / "after.txt").empty(); }));
  EXPECT_EQ(slurp(terminal.drive() / "before.txt"), slurp(terminal.drive() / "after.txt"));
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_FALSE(terminal.mouse_reporting());
  EXPECT_FALSE(terminal.alternate_screen());
}

TEST_F(CommandLineInTerminal, TerminalIsGivenBackWhenASignalEndsTheProgram) {
  struct Case {
    const char* name;
    int number;
  };
  for (const Case signal : {Case{"INT", 2}, Case{"TERM", 15}, Case{"HUP", 1}}) {
    SCOPED_TRACE(signal.name);
    TmuxTerminal terminal;
    terminal.type_line("stty -g > before.txt");
    // The directory argument, which /Q does not use, tells this run from
    // those of other tests.
    terminal.start_tl("/Q " + terminal.drive().string(), "PATH=C:\\\\DOS");
    ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
    // Sent to the program alone, so that the shell goes on to record its end.
    const pid_t program = e2e::find_process({e2e::tl_program(), "/Q", terminal.drive().string()});
    ASSERT_GT(program, 0);
    ::kill(program, signal.number);
    EXPECT_EQ(terminal.wait_for_exit(), 128 + signal.number);
    terminal.type_line("stty -g > after.txt");
    ASSERT_TRUE(terminal.wait_until([&] { return !slurp(terminal.drive() / "after.txt").empty(); }));
    EXPECT_EQ(slurp(terminal.drive() / "before.txt"), slurp(terminal.drive() / "after.txt"));
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_FALSE(terminal.mouse_reporting());
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
  }
}

TEST_F(CommandLineInTerminal, ScreenCommandRefusesATerminalSmallerThan80By24) {
  TmuxTerminal terminal;
  terminal.resize(70, 20);
  terminal.start_tl("/Q");
  EXPECT_EQ(terminal.wait_for_exit(), 2);
  EXPECT_TRUE(terminal.wait_for_text("needs a terminal of at least 80 columns and 24 rows"));
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
}

// --- Without a controlling terminal ----------------------------------------

class CommandLineWithoutTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trelvane-drive-XXXXXX";
    drive = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(drive); }
  std::map<std::string, std::string> environment(const std::string& path) {
    return {{"TRELVANE_DRIVE", drive.string()}, {"PATH", path}};
  }
  fs::path drive;
};

TEST_F(CommandLineWithoutTerminal, ShowPathSendsTheTextsToStandardErrorUncoloured) {
  const auto result = e2e::run_detached({"/S"}, environment("X"));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_output, "X\n");
  EXPECT_NE(result.standard_error.find(" Trelvane 2.3"), std::string::npos);
  EXPECT_NE(result.standard_error.find("  PATH = "), std::string::npos);
  EXPECT_EQ(result.standard_error.find('\x1b'), std::string::npos);
}

TEST_F(CommandLineWithoutTerminal, UsageGoesToStandardOutputAndTheBannerToStandardError) {
  const auto result = e2e::run_detached({"/?"}, environment("X"));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_output.rfind("\n    2.3\n\n\n            Usage:", 0), 0u);
  EXPECT_NE(result.standard_error.find("═"), std::string::npos);
  EXPECT_EQ(result.standard_error.find('\x1b'), std::string::npos);
}

// tl --help | less: the commands as plain text on standard output alone.
TEST_F(CommandLineWithoutTerminal, HelpOptionsPrintTheCommandsAsPlainTextWithExitCode0) {
  for (const std::string option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    std::ofstream(drive / "do.bat") << "@PATH=/old";
    const auto result = e2e::run_detached({option}, environment("X"));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.standard_output.rfind("Usage: tl ", 0), 0u) << result.standard_output;
    EXPECT_NE(result.standard_output.find("  tl --undo "), std::string::npos);
    EXPECT_EQ(result.standard_output.find_first_of("\x1b\r"), std::string::npos);
    EXPECT_EQ(result.standard_error, "") << "no banner";
    EXPECT_EQ(slurp(drive / "do.bat"), "@exit");
  }
}

TEST_F(CommandLineWithoutTerminal, AnOptionTheProgramLacksEndsWithExitCode2) {
  const auto result = e2e::run_detached({"-V"}, environment("X"));
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.standard_error, "tl: unknown option -V (tl --help lists the commands)\n");
  EXPECT_EQ(result.standard_output, "");
}

TEST_F(CommandLineWithoutTerminal, VersionPrintsTheVersionLineAndExits0) {
  std::ofstream(drive / "do.bat") << "@PATH=/old";
  const auto result = e2e::run_detached({"--version"}, environment("X"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.standard_output, "Trelvane 2.3\n");
  EXPECT_EQ(result.standard_error, "");
  EXPECT_EQ(slurp(drive / "do.bat"), "@exit");
}

TEST_F(CommandLineWithoutTerminal, AppendWritesTheBatchFile) {
  const auto result = e2e::run_detached({"/A", "c:\\util"}, environment("C:\\DOS"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(slurp(drive / "do.bat"), "@PATH=C:\\DOS;c:\\util");
  EXPECT_EQ(result.standard_output, "");
}

TEST_F(CommandLineWithoutTerminal, ScreensAreRefusedWithOneLineAndExitCode2) {
  for (const std::string argument : {"/Q", "/INFO", "/SIZE", "/E", ""}) {
    SCOPED_TRACE(argument);
    std::vector<std::string> arguments;
    if (!argument.empty()) arguments.push_back(argument);
    const auto result = e2e::run_detached(arguments, environment("C:\\DOS"));
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.standard_error,
              "tl: this screen needs a terminal of at least 80 columns and 24 rows, and there is none\n");
    EXPECT_EQ(slurp(drive / "do.bat"), "@exit");
  }
}

}  // namespace
