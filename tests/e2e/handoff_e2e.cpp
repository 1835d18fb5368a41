// The built program under a stand-in wrapper that takes the hand-off: a few
// lines of sh that do only what every wrapper does (open the file on a
// descriptor of its own, run the program, read two lines, assign them), so
// that what the shell ends with is the program's work alone.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/detached_process.h"
#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

namespace fs = std::filesystem;
using e2e::shell_quote;
using namespace std::chrono_literals;

const char* const stand_in_wrapper = R"(
tl() {
    exec 9<>"$STATE/handoff.$$"
    TRELVANE_BATCH="$STATE/handoff.$$" TRELVANE_UNDO="${tl_undo-}" "$TL" "$@"
    tl_code=$?
    if IFS= read -r tl_path <&9 && IFS= read -r tl_state <&9; then
        if [ -n "$tl_path" ]; then PATH=$tl_path; fi
        tl_undo=$tl_state
    fi
    exec 9<&-
    return $tl_code
}
say() { printf '%s %s\n' "$?" "$PATH"; }
)";

// Runs lines in a shell after the stand-in wrapper, with PATH /usr/bin:/bin
// and a private folder of the test's own.
class WrapperRun : public ::testing::Test {
 protected:
  WrapperRun() : folder_("handoff-e2e") {
    fs::create_directory(state());
    fs::permissions(state(), fs::perms::owner_all, fs::perm_options::replace);
  }
  fs::path state() const { return folder_.path() / "state"; }

  e2e::ProcessResult run(const std::string& lines, std::map<std::string, std::string> environment = {}) {
    environment.merge(std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"},
                                                         {"STATE", state().string()},
                                                         {"TL", e2e::tl_program()},
                                                         {"HOME", folder_.path().string()},
                                                         {"TRELVANE_DRIVE", (folder_.path() / "drive").string()}});
    return e2e::run_detached({"-c", std::string(stand_in_wrapper) + lines}, environment, shell_);
  }

  std::string shell_ = "/bin/sh";

 private:
  e2e::TemporaryFolder folder_;
};

// What goes through the shell's own read and variables (the undo state, a
// PATH with "%" in it, a refusal), in every POSIX shell: each must end with
// the same PATH, as the work is the program's.
const char* const shells[] = {"/bin/sh", "bash", "dash", "ksh", "zsh"};

class HandOffToAWrapper : public WrapperRun, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    shell_ = GetParam();
    if (e2e::run_detached({"-c", "exit 0"}, {{"PATH", "/usr/bin:/bin"}}, shell_).exit_code != 0)
      GTEST_SKIP() << shell_ << " is not installed";
  }
};

class HandOffToSh : public WrapperRun {};

TEST_P(HandOffToAWrapper, ChangesAreTakenBackOneByOneToTheStart) {
  const auto result =
      run("tl /A /opt/a; say; tl '/opt/b;%PATH%'; say; tl /D /opt/a; say;"
          "tl --undo; say; tl --undo; say; tl --undo; say; tl --undo; say");
  EXPECT_EQ(result.standard_output,
            "0 /usr/bin:/bin:/opt/a\n"
            "0 /opt/b:/usr/bin:/bin:/opt/a\n"
            "0 /opt/b:/usr/bin:/bin\n"
            "0 /opt/b:/usr/bin:/bin:/opt/a\n"
            "0 /usr/bin:/bin:/opt/a\n"
            "0 /usr/bin:/bin\n"
            "1 /usr/bin:/bin\n");
  EXPECT_NE(result.standard_error.find("tl: nothing to undo\n"), std::string::npos) << result.standard_error;
  EXPECT_TRUE(fs::is_empty(state())) << "every run removed the name";
}

TEST_P(HandOffToAWrapper, AChangeByHandIsKeptUntilTheSecondUndo) {
  const auto result = run("tl /A /opt/x 2>/dev/null; PATH=/mine:$PATH; tl --undo; say; tl --undo; say");
  EXPECT_EQ(result.standard_output, "1 /mine:/usr/bin:/bin:/opt/x\n0 /usr/bin:/bin\n");
  EXPECT_EQ(result.standard_error,
            "tl: PATH not restored: it was changed after tl set it, and undo would lose '/mine'; tl --undo again "
            "restores it all the same\n"
            "tl: PATH restored: '/usr/bin:/bin'\n");
}

TEST_P(HandOffToAWrapper, AnEntryOfSignsStaysWhatItIsThroughLaterChanges) {
  const auto result =
      run("tl /A \"$HOME/a%%HOME%%b\" 2>/dev/null; say; tl /A /usr 2>/dev/null; say; tl /D \"$HOME/a%HOME%b\"; say");
  const std::string home = run("printf %s \"$HOME\"").standard_output;
  EXPECT_EQ(result.standard_output, "0 /usr/bin:/bin:" + home + "/a%HOME%b\n0 /usr/bin:/bin:" + home +
                                        "/a%HOME%b:/usr\n0 /usr/bin:/bin:/usr\n");
}

TEST_P(HandOffToAWrapper, ALoneCarriageReturnInAValueIsRefusedAndThePathKept) {
  const auto result = run("tl '/k;%V%'; say", {{"V", "/x\ry"}});
  EXPECT_EQ(result.standard_output, "2 /usr/bin:/bin\n");
  EXPECT_EQ(result.standard_error,
            "tl: PATH unchanged: the entry '/x\\x0Dy' of the new PATH holds a line end, which would split it\n");
}

TEST_F(HandOffToSh, TheWarningNamesOnlyWhatTheChangeBroughtIn) {
  const auto result = run("PATH=/usr/bin:/gone; tl /A /new; say", {});
  EXPECT_EQ(result.standard_output, "0 /usr/bin:/gone:/new\n");
  EXPECT_EQ(result.standard_error,
            "tl: not directories in the new PATH: '/new'; tl --undo puts back the PATH from before\n");
}

// A change that repeats an entry or brings a relative one is made, as on
// DOS, and the warning says so, as tl --check would.
TEST_F(HandOffToSh, TheWarningNamesARepeatedOrRelativeEntryTheChangeBrought) {
  const auto result = run("tl /A /usr/bin; say; tl /A bin 2>/dev/null; say", {});
  EXPECT_EQ(result.standard_output, "0 /usr/bin:/bin:/usr/bin\n0 /usr/bin:/bin:/usr/bin:bin\n");
  EXPECT_EQ(result.standard_error,
            "tl: in the new PATH, entry 3, /usr/bin, repeats entry 1; tl --undo puts back the PATH from before\n");
  const auto relative = run("tl /A bin; say", {});
  EXPECT_NE(relative.standard_error.find("tl: in the new PATH, entry 3, bin, is relative: it names a folder from "
                                         "whichever is current; tl --undo puts back the PATH from before\n"),
            std::string::npos)
      << relative.standard_error;
}

TEST_F(HandOffToSh, ALinkInTheFilesPlaceIsRefusedAndNothingWritten) {
  e2e::write_file(state() / "victim", "keep");
  const auto result = run("ln -s victim \"$STATE/handoff.$$\"; tl /A /x; say");
  EXPECT_EQ(result.standard_output, "2 /usr/bin:/bin\n");
  EXPECT_NE(result.standard_error.find("a symbolic link"), std::string::npos) << result.standard_error;
  EXPECT_EQ(e2e::slurp(state() / "victim"), "keep");
}

TEST(HandOffWithoutAWrapper, UndoSaysThatNoneKeepsItsState) {
  const auto result = e2e::run_detached({"--undo"}, {{"PATH", "/usr/bin"}});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.standard_error.find("--undo needs the shell wrapper"), std::string::npos) << result.standard_error;
}

INSTANTIATE_TEST_SUITE_P(Shells, HandOffToAWrapper, ::testing::ValuesIn(shells), [](const auto& info) {
  const std::string_view shell = info.param;
  return std::string(shell.substr(shell.rfind('/') + 1));
});

class HandOffInTerminal : public e2e::InTerminal {};

// A run killed at any moment leaves nothing that a later run would read: the
// name is gone from the start, and the wrapper's descriptor reads nothing.
TEST_F(HandOffInTerminal, ARunKilledInTheMenuLeavesNoNameAndNoAnswer) {
  e2e::TmuxTerminal terminal;
  const fs::path state = terminal.drive() / "state";
  fs::create_directory(state);
  fs::permissions(state, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path file = state / "handoff.1";
  e2e::write_file(file, "");
  terminal.start_tl("/E " + terminal.drive().string(),
                    "TRELVANE_BATCH=" + shell_quote(file.string()) + " TRELVANE_UNDO=");
  ASSERT_TRUE(terminal.wait_for_text(e2e::editor_title)) << terminal.screen_text();
  EXPECT_TRUE(fs::is_empty(state)) << "the name went at the start";
  const pid_t program = e2e::find_process({e2e::tl_program(), "/E", terminal.drive().string()});
  ASSERT_GT(program, 0);
  ::kill(program, SIGKILL);
  EXPECT_EQ(terminal.wait_for_exit(), 128 + SIGKILL);
  EXPECT_TRUE(fs::is_empty(state));
}

}  // namespace
