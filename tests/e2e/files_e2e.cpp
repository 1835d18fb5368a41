// The user's files on a real file system: a store the user may not read or
// write (run as an ordinary user), a store kept behind a link, files that
// are not regular files, a PATH longer than the quick edit's 150 positions,
// two editors at once, and signals during a save.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/ordinary_user.h"
#include "support/detached_process.h"
#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

extern char** environ;

namespace {

using e2e::editor_store;
using e2e::editor_title;
using e2e::slurp;
using e2e::TmuxTerminal;
using e2e::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FilesInTerminal : public e2e::InTerminal {};

// Whether the screen shows the text, read across the ends of the rows as a
// line that wrapped there reads.
bool shows(TmuxTerminal& terminal, const std::string& text) {
  return terminal.wait_until([&] {
    std::string screen = terminal.screen_text();
    screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
    return screen.find(text) != std::string::npos;
  });
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A terminal whose drive the ordinary user may enter and write in; the
// runner that makes `tl` that user. Skips when there is no such user.
class AsOrdinaryUser : public FilesInTerminal {
 protected:
  void SetUp() override {
    FilesInTerminal::SetUp();
    if (IsSkipped()) return;
    const auto found = e2e::ordinary_user_runner();
    if (!found) GTEST_SKIP() << "cannot run as an unprivileged user (setpriv to uid 65534 failed)";
    runner = *found;
    terminal_ = std::make_unique<TmuxTerminal>();
    fs::permissions(terminal().drive().parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                                          fs::perms::group_exec | fs::perms::others_read |
                                                          fs::perms::others_exec);
    fs::permissions(terminal().drive(), fs::perms::all | fs::perms::sticky_bit);
  }
  TmuxTerminal& terminal() { return *terminal_; }
  // A file of the ordinary user's own.
  void give_to_ordinary_user(const fs::path& path) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(path.c_str(), e2e::ordinary_user_id, e2e::ordinary_user_id), 0);
    }
  }
  std::string runner;

 private:
  std::unique_ptr<TmuxTerminal> terminal_;
};

constexpr fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

TEST_F(AsOrdinaryUser, AStoreTheUserMayNotReadIsLeftByteForByte) {
  const std::string store = editor_store({"C:\\DOS", "C:\\UTIL"});
  write_file(terminal().drive() / "PATH.CFG", store);
  fs::permissions(terminal().drive() / "PATH.CFG", fs::perms::none);
  terminal().start_tl("", "", runner);
  EXPECT_EQ(terminal().wait_for_exit(), 2);
  EXPECT_TRUE(shows(terminal(), "tl: cannot read the stored paths in "));
  EXPECT_TRUE(shows(terminal(), "PATH.CFG: Permission denied; the file is left as it is"));
  EXPECT_EQ(fs::status(terminal().drive() / "PATH.CFG").permissions(), fs::perms::none);
  fs::permissions(terminal().drive() / "PATH.CFG", fs::perms::owner_read);
  EXPECT_EQ(slurp(terminal().drive() / "PATH.CFG"), store);
  EXPECT_EQ(slurp(terminal().drive() / "do.bat"), "@exit");
}

TEST_F(AsOrdinaryUser, AReadOnlyStoreIsNotChangedByF10AndTheSaveFailureIsShown) {
  const std::string store = editor_store({"C:\\DOS"});
  write_file(terminal().drive() / "PATH.CFG", store);
  give_to_ordinary_user(terminal().drive() / "PATH.CFG");
  fs::permissions(terminal().drive() / "PATH.CFG", read_only);
  terminal().start_tl("/E", "", runner);
  ASSERT_TRUE(terminal().wait_for_text(editor_title));
  terminal().send_text("X:\\NEW");
  terminal().send_keys({"F10"});
  ASSERT_TRUE(terminal().wait_for_text("Could Not Open Configuration ..press any key"));
  terminal().send_keys({"Space"});
  EXPECT_EQ(terminal().wait_for_exit(), 2);
  EXPECT_TRUE(shows(terminal(), "tl: the stored paths were not saved: cannot write " +
                                    (terminal().drive() / "PATH.CFG").string() +
                                    ": Permission denied; the editor's "
                                    "text is kept in " +
                                    (terminal().drive() / "PATH.CFG.unsaved").string()));
  EXPECT_EQ(slurp(terminal().drive() / "PATH.CFG"), store);
  EXPECT_EQ(fs::status(terminal().drive() / "PATH.CFG").permissions(), read_only);
  EXPECT_EQ(slurp(terminal().drive() / "PATH.CFG.unsaved"), "X:\\NEW\n" + std::string(19, '\n'));
  EXPECT_EQ(names_in(terminal().drive()), (std::set<std::string>{"PATH.CFG", "PATH.CFG.unsaved", "do.bat"}));
}

TEST_F(AsOrdinaryUser, AReadOnlyBatchFileIsNotReplaced) {
  write_file(terminal().drive() / "do.bat", "@PATH=C:\\OLD");
  give_to_ordinary_user(terminal().drive() / "do.bat");
  fs::permissions(terminal().drive() / "do.bat", read_only);
  terminal().start_tl("/A C:\\UTIL", "", runner);
  EXPECT_EQ(terminal().wait_for_exit(), 2);
  EXPECT_TRUE(shows(terminal(), "tl: cannot write the batch file "));
  EXPECT_EQ(slurp(terminal().drive() / "do.bat"), "@PATH=C:\\OLD");
}

TEST_F(AsOrdinaryUser, ALinkedStoreStaysALinkAndItsTargetHoldsTheNewStore) {
  const fs::path dotfiles = terminal().drive() / "dotfiles";
  fs::create_directory(dotfiles);
  give_to_ordinary_user(dotfiles);
  write_file(dotfiles / "path.cfg", editor_store({"C:\\DOS"}));
  give_to_ordinary_user(dotfiles / "path.cfg");
  fs::create_symlink("dotfiles/path.cfg", terminal().drive() / "PATH.CFG");
  terminal().start_tl("/E", "", runner);
  ASSERT_TRUE(terminal().wait_for_text(editor_title));
  terminal().send_text("D:\\NEW");
  terminal().send_keys({"F10"});
  EXPECT_EQ(terminal().wait_for_exit(), 0);
  EXPECT_TRUE(fs::is_symlink(terminal().drive() / "PATH.CFG"));
  EXPECT_EQ(fs::read_symlink(terminal().drive() / "PATH.CFG"), "dotfiles/path.cfg");
  EXPECT_EQ(slurp(dotfiles / "path.cfg"), editor_store({"D:\\NEW"}));
  EXPECT_EQ(names_in(dotfiles), std::set<std::string>{"path.cfg"});
}

// A FIFO (or a terminal) named as one of the program's files: opened as
// files are, it would hold the program until something wrote to it.
// Without TRELVANE_DRIVE the user's files go to ~/.config/trelvane, made at
// the first save; a home folder that holds PATH.CFG from an earlier version
// goes on serving, and no new folder appears in it.
TEST_F(FilesInTerminal, UsersFilesGoToTheConfigFolderUnlessTheHomeHoldsAStore) {
  TmuxTerminal terminal;
  const fs::path fresh = terminal.drive() / "fresh-home";
  const fs::path earlier = terminal.drive() / "earlier-home";
  fs::create_directories(fresh);
  fs::create_directories(earlier);
  write_file(earlier / "PATH.CFG", editor_store({"/from/earlier"}));
  const auto unset_drive = [](const fs::path& home) {
    return "TRELVANE_DRIVE= HOME=" + e2e::shell_quote(home.string());
  };

  terminal.start_tl("", unset_drive(fresh));
  ASSERT_TRUE(terminal.wait_for_text(editor_title));
  terminal.send_text("/new/bin");
  terminal.send_keys({"F10"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(fresh / ".config" / "trelvane" / "PATH.CFG").substr(0, 8), "/new/bin");
  EXPECT_EQ(slurp(fresh / ".config" / "trelvane" / "do.bat"), "@exit");
  EXPECT_EQ(fs::status(fresh / ".config" / "trelvane").permissions(), fs::perms::owner_all);
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(fresh)) top.insert(entry.path().filename().string());
  EXPECT_EQ(top, std::set<std::string>{".config"}) << "nothing among the user's own files";

  terminal.start_tl("", unset_drive(earlier));
  ASSERT_TRUE(terminal.wait_for_text("/from/earlier"));
  terminal.send_keys({"Enter"});
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(earlier / "do.bat").rfind("@PATH=/from/earlier", 0), 0u);
  EXPECT_FALSE(fs::exists(earlier / ".config"));
}

TEST_F(FilesInTerminal, NamedPipesAndTerminalsNeverHoldTheProgram) {
  {
    TmuxTerminal terminal;
    ASSERT_EQ(::mkfifo((terminal.drive() / "PATH.CFG").c_str(), 0600), 0);
    terminal.start_tl("");
    EXPECT_EQ(terminal.wait_for_exit(), 2);
    EXPECT_TRUE(shows(terminal, "PATH.CFG: not a regular file; the file is left as it is"));
    EXPECT_TRUE(fs::is_fifo(terminal.drive() / "PATH.CFG"));
  }
  for (const char* image : {"fifo", "/dev/tty"}) {
    SCOPED_TRACE(image);
    TmuxTerminal terminal;
    const fs::path fifo = terminal.drive() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    terminal.start_tl("/SIZE", std::string("TRELVANE_PSP=0B2E TRELVANE_MEMORY=") + image);
    EXPECT_EQ(terminal.wait_for_exit(), 2);
    EXPECT_TRUE(shows(terminal, "tl: TRELVANE_MEMORY: cannot read"));
    EXPECT_TRUE(shows(terminal, "not a regular file"));
  }
  {
    // The help file: F1 says it cannot be found, and the quick edit goes on.
    TmuxTerminal terminal;
    ASSERT_EQ(::mkfifo((terminal.drive() / "PATH.HLP").c_str(), 0600), 0);
    terminal.start_tl("/Q", "PATH='C:\\DOS'");
    ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
    terminal.send_keys({"F1"});
    ASSERT_TRUE(terminal.wait_for_text("Help file not found:  PATH.HLP"));
    terminal.send_keys({"Enter"});
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.screen_text().find("Help file") == std::string::npos; }));
    terminal.send_keys({"F10"});
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=C:\\DOS" + std::string(144, ' '));
  }
}

TEST_F(FilesInTerminal, TheQuickEditHandsOnAPathOf160CharactersWhole) {
  const std::string path =
      "/home/user/.local/bin;/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin;"
      "/usr/games;/usr/local/games;/home/user/.cargo/bin;/opt/toolkits/bin;/snap/bin";
  ASSERT_EQ(path.size(), 160u);
  TmuxTerminal terminal;
  terminal.start_tl("/Q", "PATH=" + e2e::shell_quote(path));
  ASSERT_TRUE(terminal.wait_for_text("Edit Current Path"));
  terminal.send_keys({"Escape"});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@PATH=" + path);
}

// Two terminals, one drive: the second save would drop the first one's
// without a word; it saves nothing and says so.
TEST_F(FilesInTerminal, TwoEditorsAtOnceLoseNothingWithoutAWord) {
  TmuxTerminal first;
  TmuxTerminal second;
  const std::string same_drive = "TRELVANE_DRIVE=" + e2e::shell_quote(first.drive().string());
  write_file(first.drive() / "PATH.CFG", editor_store({"C:\\DOS"}));
  first.start_tl("/E");
  second.start_tl("/E", same_drive);
  ASSERT_TRUE(first.wait_for_text(editor_title));
  ASSERT_TRUE(second.wait_for_text(editor_title));
  first.send_text("A:\\FIRST");
  first.send_keys({"F10"});
  ASSERT_EQ(first.wait_for_exit(), 0);
  second.send_text("B:\\SECOND");
  second.send_keys({"F10"});
  EXPECT_EQ(second.wait_for_exit(), 2);
  EXPECT_TRUE(shows(second, "tl: the stored paths were not saved: "));
  EXPECT_TRUE(shows(second, "was changed by another program since this run read it"));
  EXPECT_TRUE(shows(second, "the editor's text is kept in " + (first.drive() / "PATH.CFG.unsaved").string()));
  EXPECT_FALSE(second.mouse_reporting());
  EXPECT_EQ(slurp(first.drive() / "PATH.CFG"), editor_store({"A:\\FIRST"}));
  EXPECT_EQ(slurp(first.drive() / "PATH.CFG.unsaved"), "B:\\SECOND\n" + std::string(19, '\n'));
  fs::remove(first.drive() / "PATH.CFG.unsaved");

  // Run again, the second editor finds the first one's store and saves it.
  second.start_tl("/E", same_drive);
  ASSERT_TRUE(second.wait_for_text("A:\\FIRST"));
  second.send_keys({"Down", "Home"});
  second.send_text("B:\\SECOND");
  second.send_keys({"F10"});
  EXPECT_EQ(second.wait_for_exit(), 0);
  EXPECT_EQ(slurp(first.drive() / "PATH.CFG"), editor_store({"A:\\FIRST", "B:\\SECOND"}));
}

using tl::testing::hold_lock_as_ordinary_user;

// Another account holds the store's lock for as long as it likes: F10 in the
// editor gives up within seconds, saves nothing and gives the terminal back,
// and a signal ends the run while it waits.
TEST_F(FilesInTerminal, AStoreLockedByAnotherAccountIsNotWaitedForLong) {
  TmuxTerminal terminal;
  const fs::path store_file = terminal.drive() / "PATH.CFG";
  const std::string store = editor_store({"C:\\DOS"});
  write_file(store_file, store);
  const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read;
  fs::permissions(store_file, readable);
  for (const fs::path& folder : {terminal.drive().parent_path(), terminal.drive()})
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  const pid_t holder = hold_lock_as_ordinary_user(store_file);
  if (holder == 0) GTEST_SKIP() << "no unprivileged user to hold the lock as";
  struct Ended {
    pid_t pid;
    void now() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = 0;
    }
    ~Ended() { now(); }
  } ended{holder};
  terminal.type_line("clear");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).rfind("$ ", 0) == 0; }));
  const std::string mode_before = terminal.terminal_mode();

  terminal.start_tl("/E");
  ASSERT_TRUE(terminal.wait_for_text(editor_title));
  terminal.send_text("X:\\NEW");
  const auto saved_at = std::chrono::steady_clock::now();
  terminal.send_keys({"F10"});
  EXPECT_EQ(terminal.wait_for_exit(std::chrono::seconds(3)), 2);
  EXPECT_LT(std::chrono::steady_clock::now() - saved_at, std::chrono::seconds(3));
  const fs::path kept = terminal.drive() / "PATH.CFG.unsaved";
  EXPECT_TRUE(shows(terminal, "PATH.CFG is locked by another program; the editor's text is kept in " + kept.string() +
                                  " (tl --import " + kept.string() + " saves it)"));
  EXPECT_EQ(terminal.terminal_mode(), mode_before);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_FALSE(terminal.mouse_reporting());
  EXPECT_EQ(slurp(store_file), store);
  EXPECT_EQ(fs::status(store_file).permissions(), readable);
  EXPECT_EQ(names_in(terminal.drive()), (std::set<std::string>{"PATH.CFG", "PATH.CFG.unsaved", "do.bat"}));

  // A signal while the save waits ends the run at once.
  terminal.start_tl("/E " + terminal.drive().string());
  ASSERT_TRUE(terminal.wait_for_text(editor_title));
  terminal.send_text("Y:\\NEW");
  terminal.send_keys({"F10"});
  std::this_thread::sleep_for(300ms);
  const pid_t program = e2e::find_process({e2e::tl_program(), "/E", terminal.drive().string()});
  ASSERT_GT(program, 0);
  ::kill(program, SIGTERM);
  EXPECT_EQ(terminal.wait_for_exit(std::chrono::milliseconds(1000)), 128 + SIGTERM);
  EXPECT_EQ(terminal.terminal_mode(), mode_before);
  EXPECT_EQ(slurp(store_file), store);
  EXPECT_EQ(names_in(terminal.drive()), (std::set<std::string>{"PATH.CFG", "PATH.CFG.unsaved", "do.bat"}));

  // Once the lock is let go, the kept text gives the store that the refused
  // editor would have saved.
  ended.now();
  terminal.start_tl("--import " + e2e::shell_quote(kept.string()));
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(slurp(store_file), editor_store({"X:\\NEW"}));
}

// A signal at any moment of a run, a save included, leaves no file half
// written behind. Each run writes do.bat twice: reset to "@exit", then the
// new PATH.
TEST(FilesDetached, NoFileHalfWrittenIsLeftWhenASignalEndsARun) {
  const e2e::TemporaryFolder folder("drive");
  const fs::path& drive = folder.path();
  const std::string program = e2e::tl_program();
  std::string drive_setting = "TRELVANE_DRIVE=" + drive.string();
  std::string path_setting = "PATH=C:\\DOS";
  std::vector<char*> envp = {drive_setting.data(), path_setting.data(), nullptr};
  std::string append = "/A";
  std::string directory = "C:\\UTIL";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), append.data(), directory.data(), nullptr};
  constexpr int runs = 200;
  int ended_by_signal = 0;
  for (int run = 0; run < runs; ++run) {
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    std::this_thread::sleep_for(std::chrono::microseconds(run * 10));
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    ::kill(pid, signals[run % 3]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++ended_by_signal;
    for (const std::string& name : names_in(drive)) ASSERT_EQ(name, "do.bat") << "run " << run;
  }
  EXPECT_GT(ended_by_signal, 0);
}

}  // namespace

// Names that would command the terminal, in the folders of the program's
// files: each message shows the controls and the terminal gets none of
// them, while /S still hands the PATH on byte for byte.
TEST(FilesDetached, MessagesShowTheControlsOfTheNamesTheyCarry) {
  const e2e::TemporaryFolder folder("names");
  const fs::path& base = folder.path();
  const struct {
    const char* name;
    std::string folder;
    std::string shown;
  } names[] = {
      {"a window title", "t\x1b]0;owned\x07", "t\\x1B]0;owned\\x07"},
      {"a cursor report", "r\x1b[6n", "r\\x1B[6n"},
      {"a raw C1 CSI",
       "c\x9b"
       "6n",
       "c\\x9B6n"},
      {"U+009B",
       "u\xc2\x9b"
       "6n",
       "u\\xC2\\x9B6n"},
  };
  // Whether the message reached standard error as one line with no control
  // but its end, no C1 byte and no C1 letter.
  const auto one_clean_line = [](const std::string& text) {
    if (text.empty() || text.back() != '\n') return false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) return false;
      if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
    }
    return true;
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    const fs::path folder = base / n.folder;
    fs::create_directory(folder);
    const std::string shown = (base / n.shown).string();

    // The batch file's folder is not there.
    auto result = e2e::run_detached({"/A", "/opt/x"}, {{"TRELVANE_DRIVE", base.string()},
                                                       {"TRELVANE_BATCH", (folder / "gone" / "do.bat").string()},
                                                       {"PATH", "/bin"}});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(one_clean_line(result.standard_error)) << result.standard_error;
    EXPECT_NE(result.standard_error.find("tl: cannot write the batch file " + shown + "/gone/do.bat: "),
              std::string::npos)
        << result.standard_error;

    // The store is a FIFO; the path menu needs a terminal.
    if (e2e::TmuxTerminal::available()) {
      ASSERT_EQ(::mkfifo((folder / "PATH.CFG").c_str(), 0600), 0);
      TmuxTerminal terminal;
      terminal.start_tl("", "TRELVANE_DRIVE=" + e2e::shell_quote(folder.string()));
      EXPECT_EQ(terminal.wait_for_exit(), 2);
      EXPECT_TRUE(shows(terminal, "tl: cannot read the stored paths in " + shown + "/PATH.CFG: not a regular file"))
          << terminal.screen_text();
    }

    // A memory image of that name cannot be read.
    result = e2e::run_detached({"/SIZE"}, {{"TRELVANE_DRIVE", base.string()},
                                           {"TRELVANE_MEMORY", (folder / "image").string()},
                                           {"TRELVANE_PSP", "0B2E"}});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(one_clean_line(result.standard_error)) << result.standard_error;
    EXPECT_NE(result.standard_error.find(n.shown), std::string::npos) << result.standard_error;

    // /S is how a PATH is handed on: its bytes go out unchanged.
    result = e2e::run_detached({"/S"}, {{"TRELVANE_DRIVE", base.string()}, {"PATH", n.folder}});
    EXPECT_EQ(result.standard_output, n.folder + "\n");
  }
}

// The program as the wrapper runs it, with a link planted where its batch
// file goes: the file the link leads to stays as it was.
TEST(FilesDetached, APlantedLinkInPlaceOfTheBatchFileIsRefused) {
  const e2e::TemporaryFolder folder("planted");
  const fs::path& base = folder.path();
  write_file(base / "victim.txt", "the user's own");
  fs::create_directory(base / "runtime");
  fs::permissions(base / "runtime", fs::perms::all | fs::perms::sticky_bit);
  fs::create_symlink(base / "victim.txt", base / "runtime" / "trelvane-1.bat");
  const auto result =
      e2e::run_detached({"/A", "/opt/x"}, {{"TRELVANE_DRIVE", base.string()},
                                           {"TRELVANE_BATCH", (base / "runtime" / "trelvane-1.bat").string()},
                                           {"PATH", "/bin"}});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.standard_error.find("tl: cannot write the batch file " + (base / "runtime").string() +
                                       "/trelvane-1.bat: a symbolic link, which is not followed there"),
            std::string::npos)
      << result.standard_error;
  EXPECT_EQ(slurp(base / "victim.txt"), "the user's own");
  EXPECT_TRUE(fs::is_symlink(base / "runtime" / "trelvane-1.bat"));
}
