// The tl shell function in a real terminal: a path chosen in the path menu
// reaching the shell's PATH, and the installed wrapper in each shell it
// serves, standing in another directory: F1 finding the installed help, two
// runs at once, a blank entry chosen, Ctrl+C on the path menu.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

using e2e::editor_store;
using e2e::shell_quote;
using e2e::slurp;
using e2e::write_file;

using e2e::TmuxTerminal;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string path_menu_keys = "[CR] Selects [ESC] Exits";

// How each shell is started in the pane, told to read a file, and asked
// for the last exit code.
struct Shell {
  std::string name;
  std::string start;
  std::string source;
  std::string status;
};

const Shell& shell_named(const std::string& name) {
  static const std::vector<Shell> shells = {
      {"bash", "exec bash --norc --noprofile", ". ", "$?"},
      {"dash", "exec dash", ". ", "$?"},
      {"zsh", "exec zsh -f", ". ", "$?"},
      {"ksh", "exec ksh", ". ", "$?"},
      {"fish", "exec fish --no-config", "source ", "$status"},
  };
  for (const Shell& shell : shells)
    if (shell.name == name) return shell;
  return shells.front();
}

// The line that records the last exit code and the shell's PATH (fish
// joins a path variable in quotes with ":") in the two files.
std::string record_line(const Shell& shell, const fs::path& code_file, const fs::path& path_file) {
  return "echo " + shell.status + " > " + shell_quote(code_file.string()) + "; printf '%s' \"$PATH\" > " +
         shell_quote(path_file.string());
}

// Runs a command line in the pane's shell and waits for it to end; returns
// its exit code and leaves the shell's PATH afterwards in `path`. `keys`
// go to the path menu that the line opens.
int run_in_shell(TmuxTerminal& terminal, const Shell& shell, const std::string& line, std::string& path,
                 const std::vector<std::string>& keys = {}) {
  static int runs = 0;
  ++runs;
  const fs::path code_file = terminal.drive().parent_path() / ("shell-code-" + std::to_string(runs));
  const fs::path path_file = terminal.drive().parent_path() / ("shell-path-" + std::to_string(runs));
  terminal.type_line(line + "; " + record_line(shell, code_file, path_file));
  if (!keys.empty()) {
    EXPECT_TRUE(terminal.wait_for_text(path_menu_keys, 10s)) << terminal.screen_text();
    terminal.send_keys(keys);
  }
  int code = -1;
  terminal.wait_until(
      [&] {
        std::ifstream file(code_file);
        return static_cast<bool>(file >> code);
      },
      10s);
  // The PATH is written after the code: its file may be there but not yet
  // written when the code is read. No case leaves the PATH empty.
  terminal.wait_until([&] { return !slurp(path_file).empty(); }, 2s);
  path = slurp(path_file);
  return code;
}

bool has_file_named(const fs::path& directory, const std::string& name) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
    if (it->path().filename() == name) return true;
  return false;
}

// The names of hand-off files in the wrappers' private folder under the
// state folder: a run removes its file's name when it starts.
std::vector<fs::path> batch_files(const fs::path& state_folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(state_folder / "trelvane", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().rfind("handoff.", 0) == 0) files.push_back(it->path());
  return files;
}

// A state folder of a test's own ($XDG_STATE_HOME), where the wrappers keep
// their private folder, removed at the end.
struct RuntimeFolder {
  RuntimeFolder() {
    char pattern[] = "/tmp/trelvane-runtime-XXXXXX";
    if (::mkdtemp(pattern)) path = pattern;
  }
  ~RuntimeFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  std::map<std::string, std::string> environment() const { return {{"XDG_STATE_HOME", path.string()}}; }
  fs::path path;
};

class WrapperInTerminal : public e2e::InTerminal {};

// The screen as one line, read across the ends of the rows as a line that
// wrapped there reads.
std::string unwrapped(TmuxTerminal& terminal) {
  std::string screen = terminal.screen_text();
  screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
  return screen;
}

// Run without the wrapper, on a terminal, a change of the PATH would go
// nowhere without a word: the program says what to add. Under the wrapper,
// or with standard error elsewhere, it says nothing.
TEST_F(WrapperInTerminal, ABareRunOnATerminalSaysHowToGetTheWrapper) {
  RuntimeFolder runtime;
  TmuxTerminal terminal(runtime.environment());
  terminal.start_tl("/A /x", "SHELL=/bin/bash");
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  const std::string hint =
      "tl: the new PATH is in " + (terminal.drive() / "do.bat").string() + ", but no shell will read it: ";
  ASSERT_TRUE(terminal.wait_until([&] { return unwrapped(terminal).find(hint) != std::string::npos; }))
      << terminal.screen_text();
  EXPECT_NE(unwrapped(terminal).find("add \". " + std::string(TRELVANE_BUILD_WRAPPER) + "\" to ~/.bashrc"),
            std::string::npos)
      << "the wrapper the build made for this tl: " << terminal.screen_text();
  EXPECT_NE(unwrapped(terminal).find("set TRELVANE_BATCH to it"), std::string::npos);

  terminal.type_line("clear");
  const fs::path errors = terminal.drive() / "errors";
  terminal.start_tl("/A /x 2> " + shell_quote(errors.string()));
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(errors), "") << "standard error is not a terminal";

  terminal.type_line(". " + shell_quote(TRELVANE_BUILD_WRAPPER) + "; tl /A /x; echo wrapped-$?");
  ASSERT_TRUE(terminal.wait_for_text("wrapped-0"));
  EXPECT_EQ(unwrapped(terminal).find("no shell will read it"), std::string::npos) << terminal.screen_text();
}

TEST_F(WrapperInTerminal, PathChosenInTheMenuReachesTheShellWithoutPaddingAndRunsNothing) {
  RuntimeFolder runtime;
  TmuxTerminal terminal(runtime.environment());
  write_file(terminal.drive() / "PATH.CFG",
             editor_store({"/opt/menu/bin;/usr/bin;/bin", "/x;$(touch pwned);`touch pwned2`"}));
  terminal.type_line(". " + shell_quote(TRELVANE_BUILD_WRAPPER));
  const Shell& sh = shell_named("dash");
  std::string path;
  EXPECT_EQ(run_in_shell(terminal, sh, "tl", path, {"Enter"}), 0);
  EXPECT_EQ(path, "/opt/menu/bin:/usr/bin:/bin");

  EXPECT_EQ(run_in_shell(terminal, sh, "PATH=/usr/bin:/bin; tl", path, {"Down", "Enter"}), 0);
  EXPECT_EQ(path, "/x:$(touch pwned):`touch pwned2`");
  EXPECT_FALSE(has_file_named(terminal.drive(), "pwned"));
  EXPECT_FALSE(has_file_named(terminal.drive(), "pwned2"));
  EXPECT_FALSE(fs::exists(fs::path(TRELVANE_BUILD_DIR) / "pwned"));
  EXPECT_FALSE(fs::exists(fs::path(TRELVANE_BUILD_DIR) / "pwned2"));

  EXPECT_EQ(run_in_shell(terminal, sh, "PATH=/usr/bin:/bin; tl", path, {"Escape"}), 0);
  EXPECT_EQ(path, "/usr/bin:/bin") << "Esc in the menu leaves the PATH";
}

// Installs the build into a fresh prefix; the prefix, or empty on failure.
fs::path install_into(const fs::path& prefix) {
  const std::string command = shell_quote(TRELVANE_CMAKE_COMMAND) + " --install " + shell_quote(TRELVANE_BUILD_DIR) +
                              " --prefix " + shell_quote(prefix.string()) + " > " +
                              shell_quote((prefix.parent_path() / "install.log").string()) + " 2>&1";
  return std::system(command.c_str()) == 0 ? prefix : fs::path();
}

// The build installed into a fresh prefix, and the shell of the test's
// parameter in the terminal, which has sourced the installed wrapper and
// stands in another directory. Runs keep their batch files in a private
// folder of the test's.
class InstalledWrapperInShell : public e2e::InTerminal, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    InTerminal::SetUp();
    if (IsSkipped()) return;
    if (std::system(("command -v " + GetParam() + " > /dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << GetParam() << " is not installed";
    shell_ = &shell_named(GetParam());
    ASSERT_FALSE(runtime_folder_.path.empty());
    runtime_ = runtime_folder_.path;
    terminal_ = std::make_unique<TmuxTerminal>(runtime_folder_.environment());
    base_ = terminal_->drive().parent_path();
    prefix_ = install_into(base_ / "prefix");
    ASSERT_FALSE(prefix_.empty()) << slurp(base_ / "install.log");
    share_ = prefix_ / "share" / "trelvane";
    wrapper_ = share_ / (GetParam() == "fish" ? "tl.fish" : "tl.sh");
    elsewhere_ = base_ / "elsewhere";
    fs::create_directories(elsewhere_);
    terminal_->type_line(shell_->start);
    // A prompt of its own tells when the shell reads the next line.
    const std::string prompt = GetParam() == "fish"
                                   ? "function fish_prompt; printf '" + std::string(prompt_text) + "'; end"
                                   : "PS1='" + std::string(prompt_text) + "'";
    terminal_->type_line(prompt + "; " + shell_->source + shell_quote(wrapper_.string()) + "; cd " +
                         shell_quote(elsewhere_.string()) + "; echo ready > " +
                         shell_quote((base_ / "ready").string()));
    ASSERT_TRUE(terminal_->wait_until([&] { return !slurp(base_ / "ready").empty(); }, 10s))
        << terminal_->screen_text();
    terminal_->type_line("clear");
  }

  // The shell's PATH as the pane's shell starts with it.
  static constexpr const char* start_path = "/usr/local/bin:/usr/bin:/bin";
  static constexpr const char* prompt_text = "ready> ";

  // Whether the shell shows its prompt on the cursor's row, waiting for a
  // line; what is typed before may be thrown away with an interrupt.
  bool wait_for_prompt() {
    const std::string prompt = prompt_text;
    return terminal_->wait_until(
        [&] {
          const int column = terminal_->cursor_column() - static_cast<int>(prompt.size());
          if (column < 0) return false;
          const auto row = terminal_->cells()[static_cast<std::size_t>(terminal_->cursor_row())];
          std::string shown;
          for (std::size_t i = 0; i < prompt.size(); ++i) shown += row[static_cast<std::size_t>(column) + i].glyph;
          return shown == prompt;
        },
        10s);
  }

  const Shell* shell_ = nullptr;
  RuntimeFolder runtime_folder_;
  fs::path runtime_;
  std::unique_ptr<TmuxTerminal> terminal_;
  fs::path base_;
  fs::path prefix_;
  fs::path share_;
  fs::path wrapper_;
  fs::path elsewhere_;
};

TEST_P(InstalledWrapperInShell, KnowsItsProgramAndChangesThePathFromAnotherDirectory) {
  for (const fs::path& installed :
       {prefix_ / "bin" / "tl", share_ / "tl.sh", share_ / "tl.fish", prefix_ / "share" / "man" / "man1" / "tl.1"})
    EXPECT_TRUE(fs::exists(installed)) << installed;
  EXPECT_NE(slurp(wrapper_).find(shell_quote((prefix_ / "bin" / "tl").string())), std::string::npos);
  EXPECT_NE(slurp(wrapper_).find(shell_quote(share_.string())), std::string::npos);

  std::string path;
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl /A /opt/demo/bin", path), 0);
  EXPECT_EQ(path, std::string(start_path) + ":/opt/demo/bin");
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl /D /opt/demo/bin", path), 0);
  EXPECT_EQ(path, start_path);
  EXPECT_FALSE(fs::exists(terminal_->drive() / "do.bat")) << "each run has its own batch file";
  EXPECT_FALSE(fs::exists(elsewhere_ / "do.bat"));
  EXPECT_TRUE(batch_files(runtime_).empty());
}

TEST_P(InstalledWrapperInShell, F1InThePathMenuFindsTheInstalledHelp) {
  ASSERT_TRUE(fs::exists(share_ / "PATH.HLP"));
  write_file(terminal_->drive() / "PATH.CFG", editor_store({"/usr/bin;/bin"}));
  const fs::path code_file = base_ / "menu-code";
  terminal_->type_line("tl; echo " + shell_->status + " > " + shell_quote(code_file.string()));
  ASSERT_TRUE(terminal_->wait_for_text(path_menu_keys, 10s)) << terminal_->screen_text();
  terminal_->send_keys({"F1"});
  ASSERT_TRUE(terminal_->wait_for_text("[ Help ]")) << terminal_->screen_text();
  const std::string screen = terminal_->screen_text();
  EXPECT_EQ(screen.find("Help file not found"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Help category not found"), std::string::npos) << screen;
  terminal_->send_keys({"Escape"});
  ASSERT_TRUE(
      terminal_->wait_until([&] { return terminal_->screen_text().find("[ Help ]") == std::string::npos; }, 5s));
  terminal_->send_keys({"Escape"});
  ASSERT_TRUE(terminal_->wait_until([&] { return !slurp(code_file).empty(); }, 5s));
  EXPECT_EQ(slurp(code_file), "0\n");
}

// Shell A holds the path menu while shell B, in the same account and
// drive, changes its own PATH; A's Esc then leaves A's PATH as it was.
TEST_P(InstalledWrapperInShell, TwoRunsAtOnceEachGetTheirOwnResult) {
  write_file(terminal_->drive() / "PATH.CFG", editor_store({"/opt/menu/bin"}));
  const fs::path code_file = base_ / "a-code";
  const fs::path path_file = base_ / "a-path";
  terminal_->type_line("tl; " + record_line(*shell_, code_file, path_file));
  ASSERT_TRUE(terminal_->wait_for_text(path_menu_keys, 10s)) << terminal_->screen_text();

  const fs::path b_path = base_ / "b-path";
  const std::string b_script = shell_->source + shell_quote(wrapper_.string()) +
                               "; tl /A /b; printf '%s' \"$PATH\" > " + shell_quote(b_path.string());
  const std::string b_shell = GetParam() == "fish" ? "fish --no-config" : GetParam() == "zsh" ? "zsh -f" : GetParam();
  const std::string b_command = "env -i HOME=" + shell_quote(terminal_->drive().string()) +
                                " TRELVANE_DRIVE=" + shell_quote(terminal_->drive().string()) +
                                " XDG_STATE_HOME=" + shell_quote(runtime_.string()) + " PATH=/usr/bin:/bin " + b_shell +
                                " -c " + shell_quote(b_script) + " < /dev/null > /dev/null 2>&1";
  ASSERT_EQ(std::system(b_command.c_str()), 0);
  EXPECT_EQ(slurp(b_path), "/usr/bin:/bin:/b");
  EXPECT_TRUE(batch_files(runtime_).empty()) << "each run removed its file's name when it started";

  terminal_->send_keys({"Escape"});
  ASSERT_TRUE(terminal_->wait_until([&] { return fs::exists(path_file); }, 10s)) << terminal_->screen_text();
  terminal_->wait_until([&] { return !slurp(path_file).empty(); }, 2s);
  EXPECT_EQ(slurp(code_file), "0\n");
  EXPECT_EQ(slurp(path_file), start_path);
  EXPECT_TRUE(batch_files(runtime_).empty());
}

// The batch file as the command processor runs it: a stored path that
// builds on the PATH, and one on a variable, chosen in the menu.
TEST_P(InstalledWrapperInShell, AStoredPathChosenInTheMenuBuildsOnThePathAndTheHomeFolder) {
  write_file(terminal_->drive() / "PATH.CFG", editor_store({"/opt/x;%PATH%", "%HOME%/bin;/usr/bin;/bin"}));
  std::string path;
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl", path, {"Enter"}), 0);
  EXPECT_EQ(path, std::string("/opt/x:") + start_path);
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl --undo", path), 0);
  EXPECT_EQ(path, start_path);
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl", path, {"Down", "Enter"}), 0);
  EXPECT_EQ(path, terminal_->drive().string() + "/bin:/usr/bin:/bin");
  EXPECT_TRUE(batch_files(runtime_).empty());
}

TEST_P(InstalledWrapperInShell, ABlankEntryChosenLeavesThePathWithAMessageAndExitCode2) {
  write_file(terminal_->drive() / "PATH.CFG", editor_store({"/opt/menu/bin", ""}));
  std::string path;
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl", path, {"Down", "Enter"}), 2);
  EXPECT_EQ(path, start_path);
  EXPECT_TRUE(terminal_->wait_for_text("tl: PATH unchanged: the new PATH would be empty")) << terminal_->screen_text();
  EXPECT_TRUE(batch_files(runtime_).empty());
}

// Ctrl+C ends the program by SIGINT while the path menu waits; the shell
// then does with the rest of the command line what it does after any
// interrupted function (fish goes on with it, the others drop it), the
// hand-off file is long nameless, and the PATH and the shell's traps stay as
// they were.
TEST_P(InstalledWrapperInShell, CtrlCOnThePathMenuLeavesNoBatchFileAndThePath) {
  write_file(terminal_->drive() / "PATH.CFG", editor_store({"/opt/menu/bin"}));
  const fs::path rest_file = base_ / "rest-of-the-line";
  terminal_->type_line("tl; echo " + shell_->status + " > " + shell_quote(rest_file.string()));
  ASSERT_TRUE(terminal_->wait_for_text(path_menu_keys, 10s)) << terminal_->screen_text();
  EXPECT_TRUE(batch_files(runtime_).empty()) << "the run removed its file's name when it started";
  terminal_->send_keys({"C-c"});

  // The shell answers at once, at its prompt.
  ASSERT_TRUE(wait_for_prompt()) << terminal_->screen_text();
  const fs::path code_file = base_ / "interrupted-code";
  const fs::path path_file = base_ / "interrupted-path";
  const fs::path traps_file = base_ / "interrupted-traps";
  const std::string traps = GetParam() == "fish" ? "" : "trap > " + shell_quote(traps_file.string()) + "; ";
  terminal_->type_line(record_line(*shell_, code_file, path_file) + "; " + traps + "echo done > " +
                       shell_quote((base_ / "recorded").string()));
  // After the interrupt the shell takes a line again: the terminal is in
  // its own modes, not the program's raw ones.
  ASSERT_TRUE(terminal_->wait_until([&] { return !slurp(base_ / "recorded").empty(); }, 10s))
      << "the shell took no line after the interrupt\n"
      << terminal_->screen_text();
  const std::string interrupted = GetParam() == "ksh" ? "258\n" : "130\n";
  if (GetParam() == "fish") {
    EXPECT_EQ(slurp(rest_file), interrupted);
  } else {
    EXPECT_FALSE(fs::exists(rest_file)) << "the rest of the command line ran";
    EXPECT_EQ(slurp(code_file), interrupted);
  }
  EXPECT_EQ(slurp(path_file), start_path);
  EXPECT_EQ(slurp(traps_file), "") << "no trap is left behind";
}

// A start-up file's way to a stored path: tl --use N gives the PATH that
// choosing entry N in the path menu gives, the substitution included; an
// empty one says so and changes nothing.
TEST_P(InstalledWrapperInShell, UseNGivesThePathThatChoosingEntryNGives) {
  write_file(terminal_->drive() / "PATH.CFG", editor_store({"/opt/one", "/opt/two", "/opt/x;%PATH%;%HOME%/bin", ""}));
  std::string chosen;
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl", chosen, {"Down", "Down", "Enter"}), 0);
  EXPECT_EQ(chosen, "/opt/x:" + std::string(start_path) + ":" + terminal_->drive().string() + "/bin");
  std::string path;
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl --undo", path), 0);
  EXPECT_EQ(path, start_path);
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl --use 3", path), 0);
  EXPECT_EQ(path, chosen);
  EXPECT_EQ(run_in_shell(*terminal_, *shell_, "tl --use 4", path), 1);
  EXPECT_EQ(path, chosen);
  EXPECT_TRUE(terminal_->wait_for_text("tl: stored path 4 is empty; the PATH is unchanged"))
      << terminal_->screen_text();
  EXPECT_TRUE(batch_files(runtime_).empty());
}

INSTANTIATE_TEST_SUITE_P(Shells, InstalledWrapperInShell, ::testing::Values("bash", "dash", "zsh", "ksh", "fish"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
