// The tl shell function in a real terminal: a path chosen in the path menu
// reaching the shell's PATH, and the installed wrapper run from another
// directory, with F1 finding the installed help.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_files.h"
#include "e2e/tmux_terminal.h"

namespace {

using e2e::slurp;
using e2e::shell_quote;

using e2e::TmuxTerminal;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t stored_path_width = 70;
constexpr std::size_t slot_size = 80;
constexpr int slot_count = 20;

// \PATH.CFG as the menu editor writes it: each path padded with blanks to 70
// characters, a NUL, nine zero bytes.
void write_stored_paths(const fs::path& drive, const std::vector<std::string>& paths) {
  std::string store(slot_size * slot_count, '\0');
  for (int slot = 0; slot < slot_count; ++slot) {
    std::string text = slot < static_cast<int>(paths.size()) ? paths[static_cast<std::size_t>(slot)] : "";
    text.resize(stored_path_width, ' ');
    store.replace(static_cast<std::size_t>(slot) * slot_size, stored_path_width, text);
  }
  std::ofstream(drive / "PATH.CFG", std::ios::binary) << store;
}

// Whether the program shows the path menu; a program built without it yet
// ends at once with exit code 2 and says so. A menu that comes up is left
// with Esc; a program that ends in any other way fails the test.
bool path_menu_is_built(TmuxTerminal& terminal) {
  terminal.start_tl("");
  int code = -1;
  terminal.wait_until(
      [&] {
        code = terminal.wait_for_exit(0ms);
        return code >= 0 || terminal.screen_text().find("[CR] Selects [ESC] Exits") != std::string::npos;
      },
      5s);
  if (code >= 0) {
    const std::string screen = terminal.screen_text();
    if (code != 2 || screen.find("not built yet") == std::string::npos)
      ADD_FAILURE() << "the program ended with exit code " << code << " instead of showing the path menu:\n" << screen;
    return false;
  }
  terminal.send_keys({"Escape"});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  terminal.type_line("clear");
  return true;
}

// Runs a command line in the pane's shell and waits for it to end; returns
// its exit code and leaves the shell's PATH afterwards in `path`.
int run_in_shell(TmuxTerminal& terminal, const std::string& line, std::string& path,
                 const std::vector<std::string>& keys = {}) {
  static int runs = 0;
  ++runs;
  const fs::path code_file = terminal.drive().parent_path() / ("shell-code-" + std::to_string(runs));
  const fs::path path_file = terminal.drive().parent_path() / ("shell-path-" + std::to_string(runs));
  terminal.type_line(line + "; echo $? > " + shell_quote(code_file.string()) + "; printf '%s' \"$PATH\" > " +
                     shell_quote(path_file.string()));
  if (!keys.empty()) {
    terminal.wait_for_text("[CR] Selects [ESC] Exits");
    terminal.send_keys(keys);
  }
  int code = -1;
  terminal.wait_until(
      [&] {
        std::ifstream file(code_file);
        return static_cast<bool>(file >> code);
      },
      10s);
  terminal.wait_until([&] { return fs::exists(path_file); }, 2s);
  path = slurp(path_file);
  return code;
}

bool has_file_named(const fs::path& directory, const std::string& name) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
    if (it->path().filename() == name) return true;
  return false;
}

class WrapperInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(WrapperInTerminal, PathChosenInTheMenuReachesTheShellWithoutPaddingAndRunsNothing) {
  TmuxTerminal terminal;
  write_stored_paths(terminal.drive(), {"/opt/menu/bin;/usr/bin;/bin", "/x;$(touch pwned);`touch pwned2`"});
  if (!path_menu_is_built(terminal)) GTEST_SKIP() << "the program has no path menu yet";

  terminal.type_line(". " + shell_quote(TRELVANE_BUILD_WRAPPER));
  std::string path;
  EXPECT_EQ(run_in_shell(terminal, "tl", path, {"Enter"}), 0);
  EXPECT_EQ(path, "/opt/menu/bin:/usr/bin:/bin");

  EXPECT_EQ(run_in_shell(terminal, "PATH=/usr/bin:/bin; tl", path, {"Down", "Enter"}), 0);
  EXPECT_EQ(path, "/x:$(touch pwned):`touch pwned2`");
  EXPECT_FALSE(has_file_named(terminal.drive(), "pwned"));
  EXPECT_FALSE(has_file_named(terminal.drive(), "pwned2"));
  EXPECT_FALSE(fs::exists(fs::path(TRELVANE_BUILD_DIR) / "pwned"));
  EXPECT_FALSE(fs::exists(fs::path(TRELVANE_BUILD_DIR) / "pwned2"));

  EXPECT_EQ(run_in_shell(terminal, "PATH=/usr/bin:/bin; tl", path, {"Escape"}), 0);
  EXPECT_EQ(path, "/usr/bin:/bin") << "Esc in the menu leaves the PATH";
}

// Installs the build into a fresh prefix; the prefix, or empty on failure.
fs::path install_into(const fs::path& prefix) {
  const std::string command = shell_quote(TRELVANE_CMAKE_COMMAND) + " --install " + shell_quote(TRELVANE_BUILD_DIR) +
                              " --prefix " + shell_quote(prefix.string()) + " > " +
                              shell_quote((prefix.parent_path() / "install.log").string()) + " 2>&1";
  return std::system(command.c_str()) == 0 ? prefix : fs::path();
}

// The build installed into a fresh prefix, and a bash in the terminal that
// has sourced the installed wrapper and stands in another directory.
class InstalledWrapperInTerminal : public WrapperInTerminal {
 protected:
  void SetUp() override {
    WrapperInTerminal::SetUp();
    if (IsSkipped()) return;
    if (std::system("command -v bash > /dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
    terminal_ = std::make_unique<TmuxTerminal>();
    base_ = terminal_->drive().parent_path();
    prefix_ = install_into(base_ / "prefix");
    ASSERT_FALSE(prefix_.empty()) << slurp(base_ / "install.log");
    share_ = prefix_ / "share" / "trelvane";
    elsewhere_ = base_ / "elsewhere";
    fs::create_directories(elsewhere_);
    terminal_->type_line("exec bash --norc --noprofile");
    terminal_->type_line(". " + shell_quote((share_ / "tl.sh").string()) + "; cd " + shell_quote(elsewhere_.string()) +
                         "; command -v tl > " + shell_quote((base_ / "named").string()));
    ASSERT_TRUE(terminal_->wait_until([&] { return !slurp(base_ / "named").empty(); }, 5s));
  }

  std::unique_ptr<TmuxTerminal> terminal_;
  fs::path base_;
  fs::path prefix_;
  fs::path share_;
  fs::path elsewhere_;
};

TEST_F(InstalledWrapperInTerminal, KnowsItsProgramAndChangesThePathFromAnotherDirectory) {
  for (const fs::path& installed : {prefix_ / "bin" / "tl", share_ / "tl.sh", share_ / "tl.fish",
                                    prefix_ / "share" / "man" / "man1" / "tl.1"})
    EXPECT_TRUE(fs::exists(installed)) << installed;
  const std::string wrapper = slurp(share_ / "tl.sh");
  EXPECT_NE(wrapper.find("_tl_program=" + shell_quote((prefix_ / "bin" / "tl").string())), std::string::npos);
  EXPECT_NE(wrapper.find("_tl_help_directory=" + shell_quote(share_.string())), std::string::npos);
  EXPECT_EQ(slurp(base_ / "named"), "tl\n") << "tl is the shell function, not the program on the PATH";

  std::string path;
  EXPECT_EQ(run_in_shell(*terminal_, "tl /A /opt/demo/bin", path), 0);
  EXPECT_EQ(path, "/usr/local/bin:/usr/bin:/bin:/opt/demo/bin");
  EXPECT_EQ(run_in_shell(*terminal_, "tl /D /opt/demo/bin", path), 0);
  EXPECT_EQ(path, "/usr/local/bin:/usr/bin:/bin");
  EXPECT_TRUE(fs::exists(terminal_->drive() / "do.bat"));
  EXPECT_FALSE(fs::exists(elsewhere_ / "do.bat")) << "do.bat belongs in the drive directory";
}

TEST_F(InstalledWrapperInTerminal, F1InThePathMenuFindsTheInstalledHelp) {
  if (!fs::exists(share_ / "PATH.HLP")) GTEST_SKIP() << "PATH.HLP is not built and installed yet";
  write_stored_paths(terminal_->drive(), {"/usr/bin;/bin"});
  if (!path_menu_is_built(*terminal_)) GTEST_SKIP() << "the program has no path menu yet";
  terminal_->type_line("cd " + shell_quote(elsewhere_.string()) + "; tl; echo $? > " +
                       shell_quote((base_ / "menu-code").string()));
  ASSERT_TRUE(terminal_->wait_for_text("[CR] Selects [ESC] Exits"));
  terminal_->send_keys({"F1"});
  ASSERT_TRUE(terminal_->wait_for_text("[ Help ]")) << terminal_->screen_text();
  const std::string screen = terminal_->screen_text();
  EXPECT_EQ(screen.find("Help file not found"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Help category not found"), std::string::npos) << screen;
  terminal_->send_keys({"Escape"});
  ASSERT_TRUE(terminal_->wait_until([&] { return terminal_->screen_text().find("[ Help ]") == std::string::npos; }, 5s));
  terminal_->send_keys({"Escape"});
  ASSERT_TRUE(terminal_->wait_until([&] { return !slurp(base_ / "menu-code").empty(); }, 5s));
  EXPECT_EQ(slurp(base_ / "menu-code"), "0\n");
}

}  // namespace
