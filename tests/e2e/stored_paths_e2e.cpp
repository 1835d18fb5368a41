// The stored paths in daily use, by the built program: as text and back,
// a look at the PATH, a store behind a link whose target is not there yet,
// what a refused save keeps, folders that other accounts may write into
// (the drive, the current folder with its PATH.HLP), and the saves of a
// system that has no file without a name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stddef.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/detached_process.h"
#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

extern char** environ;

namespace {

using e2e::editor_store;
using e2e::run_detached;
using e2e::shell_quote;
using e2e::slurp;
using e2e::TemporaryFolder;
using e2e::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr fs::perms open_to_all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Runs a program as the unprivileged user; false when none can be had.
bool as_nobody(const std::vector<std::string>& command) {
  if (::geteuid() != 0) return false;
  std::vector<std::string> words = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  words.insert(words.end(), command.begin(), command.end());
  return run_detached(words, {{"PATH", "/usr/bin:/bin"}}, "setpriv").exit_code == 0;
}

TEST(StoredPathsText, TheRoundTripLeavesTheStoreByteForByteAndAWrongLineChangesNothing) {
  const TemporaryFolder folder("sets");
  const fs::path drive = folder.path();
  std::string store = editor_store({"/usr/local/bin;/usr/bin;/bin", "%HOME%/.cargo/bin;%PATH%", "", "C:\\DOS"});
  store[80 * 3 + 75] = '\x07';  // bytes 71-79 as another program left them
  write_file(drive / "PATH.CFG", store);
  const std::map<std::string, std::string> environment = {{"TRELVANE_DRIVE", drive.string()}};

  const auto exported = run_detached({"--export"}, environment);
  ASSERT_EQ(exported.exit_code, 0) << exported.standard_error;
  EXPECT_EQ(exported.standard_output,
            "/usr/local/bin;/usr/bin;/bin\n%HOME%/.cargo/bin;%PATH%\n\nC:\\DOS\n" + std::string(16, '\n'));
  write_file(drive / "sets.txt", exported.standard_output);
  const auto imported = run_detached({"--import", (drive / "sets.txt").string()}, environment);
  EXPECT_EQ(imported.exit_code, 0) << imported.standard_error;
  EXPECT_EQ(slurp(drive / "PATH.CFG"), store);

  std::string wrong = exported.standard_output;
  wrong.insert(wrong.find("\n\n") + 1, std::string(71, 'x'));
  write_file(drive / "sets.txt", wrong);
  const auto refused = run_detached({"--import", (drive / "sets.txt").string()}, environment);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.standard_error, "tl: " + (drive / "sets.txt").string() +
                                        " line 3: 71 characters, but a stored path holds at most 70; "
                                        "nothing was saved\n");
  EXPECT_EQ(slurp(drive / "PATH.CFG"), store);
  EXPECT_EQ(names_in(drive), (std::set<std::string>{"PATH.CFG", "do.bat", "sets.txt"}));
}

TEST(PathCheckDetached, NamesWhatIsWrongInThePathAndNothingInACleanOne) {
  const TemporaryFolder folder("check");
  const std::map<std::string, std::string> drive = {{"TRELVANE_DRIVE", folder.path().string()}};
  auto with_path = [&](const std::string& path) {
    auto environment = drive;
    environment["PATH"] = path;
    return run_detached({"--check"}, environment);
  };
  const auto wrong = with_path("/usr/bin:/nonexistent:/usr/bin::bin");
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.standard_output,
            "entry 2, /nonexistent, is not there\n"
            "entry 3, /usr/bin, repeats entry 1\n"
            "entry 4 is empty, which a shell takes as the current folder\n"
            "entry 5, bin, is relative: it names a folder from whichever is current\n");
  const auto clean = with_path("/usr/bin");
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.standard_output, "");
  EXPECT_EQ(clean.standard_error, "");

  // A stored path is looked at as the command processor would set it.
  write_file(folder.path() / "PATH.CFG", editor_store({"%HOME%/none;%PATH%"}));
  auto environment = drive;
  environment["HOME"] = "/nowhere";
  environment["PATH"] = "/usr/bin";
  const auto stored = run_detached({"--check", "1"}, environment);
  EXPECT_EQ(stored.exit_code, 1);
  EXPECT_EQ(stored.standard_output, "entry 1, /nowhere/none, is not there\n");
}

// The drive folder is where a run without the wrapper writes do.bat: in one
// that others may write, a link that another account planted there is not
// followed, and one that is not sticky is not written into at all.
TEST(DriveFolder, ALinkPlantedByAnotherAccountInASharedDriveIsNotFollowed) {
  const TemporaryFolder folder("planted-drive");
  fs::permissions(folder.path(), open_to_all);
  const fs::path victim = folder.path() / "victim";
  write_file(victim, "the user's own");
  for (const bool sticky : {true, false}) {
    SCOPED_TRACE(sticky ? "mode 1777" : "mode 0777");
    const fs::path drive = folder.path() / (sticky ? "sticky" : "open");
    fs::create_directory(drive);
    fs::permissions(drive, fs::perms::all | (sticky ? fs::perms::sticky_bit : fs::perms::none));
    if (!as_nobody({"ln", "-s", victim.string(), (drive / "do.bat").string()}))
      GTEST_SKIP() << "cannot run as an unprivileged user";
    const auto result = run_detached({"/u1;/u2"}, {{"TRELVANE_DRIVE", drive.string()}});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.standard_error, "tl: cannot write the batch file " + (drive / "do.bat").string() + ": " +
                                         (sticky ? "a symbolic link of another user's, which is not followed"
                                                 : "other users may write its folder") +
                                         "\n");
    EXPECT_EQ(slurp(victim), "the user's own");
    EXPECT_TRUE(fs::is_symlink(drive / "do.bat"));
  }
}

class StoreInTerminal : public e2e::InTerminal {};

// A store kept as a link into a repository that is not on this machine
// yet: the editor's save names the link and where it leads, keeps what was
// typed, and once the repository's folder is there the kept text goes into
// the file the link leads to.
TEST_F(StoreInTerminal, ALinkedStoreWhoseFolderIsMissingKeepsTheTextAndNamesTheTarget) {
  e2e::TmuxTerminal terminal;
  const fs::path repository = terminal.drive().parent_path() / "dotfiles";
  fs::create_symlink(repository / "path.cfg", terminal.drive() / "PATH.CFG");
  terminal.start_tl("/E");
  ASSERT_TRUE(terminal.wait_for_text(e2e::editor_title));
  terminal.send_text("/opt/typed/bin");
  terminal.send_keys({"F10"});
  ASSERT_TRUE(terminal.wait_for_text("Could Not Open Configuration ..press any key"));
  terminal.send_keys({"Space"});
  EXPECT_EQ(terminal.wait_for_exit(), 2);
  const fs::path kept = terminal.drive() / "PATH.CFG.unsaved";
  std::string screen;
  terminal.wait_until([&] {
    screen = terminal.screen_text();
    screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
    return screen.find("saves it)") != std::string::npos;
  });
  EXPECT_NE(
      screen.find("tl: the stored paths were not saved: cannot write " + (terminal.drive() / "PATH.CFG").string() +
                  ": a link to " + (repository / "path.cfg").string() + ", whose folder " + repository.string() +
                  " is not there; the editor's text is kept in " + kept.string()),
      std::string::npos)
      << screen;
  EXPECT_EQ(slurp(kept), "/opt/typed/bin\n" + std::string(19, '\n'));

  fs::create_directory(repository);
  terminal.start_tl("--import " + shell_quote(kept.string()));
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_TRUE(fs::is_symlink(terminal.drive() / "PATH.CFG"));
  EXPECT_EQ(slurp(repository / "path.cfg"), editor_store({"/opt/typed/bin"}));
}

// An ordinary user whose drive folder it may not write: the text goes to
// the private state folder instead, named in the message.
TEST_F(StoreInTerminal, TextThatTheDriveCannotTakeGoesToThePrivateStateFolder) {
  const auto runner = e2e::ordinary_user_runner();
  if (!runner || runner->empty()) GTEST_SKIP() << "needs root to run as an unprivileged user";
  e2e::TmuxTerminal terminal;
  const fs::path base = terminal.drive().parent_path();
  fs::permissions(base, open_to_all);
  fs::permissions(terminal.drive(), open_to_all);
  write_file(terminal.drive() / "PATH.CFG", editor_store({"/usr/bin"}));
  fs::permissions(terminal.drive() / "PATH.CFG", fs::perms::owner_read | fs::perms::others_read);
  const fs::path own = base / "own";
  fs::create_directories(own / "run");
  for (const fs::path& made : {own, own / "run"}) ASSERT_EQ(::chown(made.c_str(), 65534, 65534), 0);
  fs::permissions(own / "run", fs::perms::owner_all);
  terminal.start_tl("/E",
                    "XDG_STATE_HOME=" + shell_quote((own / "state").string()) +
                        " TRELVANE_BATCH=" + shell_quote((own / "run" / "do.bat").string()),
                    *runner);
  ASSERT_TRUE(terminal.wait_for_text(e2e::editor_title));
  terminal.send_text("/opt/mine");
  terminal.send_keys({"F10"});
  ASSERT_TRUE(terminal.wait_for_text("Could Not Open Configuration ..press any key"));
  terminal.send_keys({"Space"});
  EXPECT_EQ(terminal.wait_for_exit(), 2);
  const fs::path kept = own / "state" / "trelvane" / "PATH.CFG.unsaved";
  EXPECT_EQ(slurp(kept), "/opt/mine\n" + std::string(19, '\n'));
  EXPECT_EQ(fs::status(own / "state" / "trelvane").permissions(), fs::perms::owner_all);
  EXPECT_EQ(names_in(terminal.drive()), std::set<std::string>{"PATH.CFG"});
}

// Started in a folder that everyone may write, the program passes over a
// PATH.HLP that another account put there (a file, or a FIFO that would
// hold it), and F1 shows the help it was installed with.
TEST_F(StoreInTerminal, F1PassesOverAPathHlpThatAnotherAccountCouldHavePut) {
  e2e::TmuxTerminal terminal;
  const fs::path base = terminal.drive().parent_path();
  const std::string install = shell_quote(TRELVANE_CMAKE_COMMAND) + " --install " + shell_quote(TRELVANE_BUILD_DIR) +
                              " --prefix " + shell_quote((base / "installed").string()) + " > " +
                              shell_quote((base / "install.log").string()) + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << slurp(base / "install.log");
  write_file(terminal.drive() / "PATH.CFG", editor_store({"/usr/bin"}));
  const fs::path shared = base / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  fs::permissions(base, open_to_all);
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "another account's file");
    fs::remove(shared / "PATH.HLP");
    if (fifo)
      ASSERT_EQ(::mkfifo((shared / "PATH.HLP").c_str(), 0666), 0);
    else
      write_file(shared / "PATH.HLP", "*I planted\n");
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown((shared / "PATH.HLP").c_str(), 65534, 65534), 0);
    }
    terminal.type_line("cd " + shell_quote(shared.string()));
    terminal.start_program(shell_quote((base / "installed" / "bin" / "tl").string()), "", "", true);
    ASSERT_TRUE(terminal.wait_for_text("[CR] Selects [ESC] Exits")) << terminal.screen_text();
    terminal.send_keys({"F1"});
    ASSERT_TRUE(terminal.wait_for_text("[ Help ]")) << terminal.screen_text();
    EXPECT_TRUE(terminal.wait_for_text("The path menu")) << terminal.screen_text();
    EXPECT_EQ(terminal.screen_text().find("not found"), std::string::npos) << terminal.screen_text();
    terminal.send_keys({"Escape"});
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.screen_text().find("[ Help ]") == std::string::npos; }));
    terminal.send_keys({"Escape"});
    EXPECT_EQ(terminal.wait_for_exit(), 0);
  }
}

#if defined(__x86_64__)

// Runs the program with O_TMPFILE refused, as a file system without it
// refuses it (EOPNOTSUPP), and kills it after `delay` when that is set.
int run_without_unnamed_files(const std::vector<std::string>& arguments, const std::string& drive,
                              std::chrono::microseconds delay = {}) {
  const std::string program = e2e::tl_program();
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::string drive_setting = "TRELVANE_DRIVE=" + drive;
  const pid_t child = ::fork();
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_RDWR);
    ::dup2(quiet, 0);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program_filter{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program_filter) != 0)
      ::_exit(125);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    char* envp[] = {const_cast<char*>(drive_setting.c_str()), nullptr};
    ::execve(program.c_str(), argv.data(), envp);
    ::_exit(126);
  }
  if (delay.count() > 0) {
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> hidden_copies(const fs::path& drive) {
  std::vector<std::string> found;
  for (const std::string& name : names_in(drive))
    if (name.rfind(".PATH.CFG.", 0) == 0) found.push_back(name);
  return found;
}

// Without O_TMPFILE the new file has a name from the start, which a SIGKILL
// can leave behind; the next save knows it for a leftover by its free lock
// and removes it, while one that a live run holds stays.
TEST(SaveWithoutUnnamedFiles, KillsLeaveNoHiddenCopyPastTheNextSave) {
  const TemporaryFolder folder("no-tmpfile");
  const fs::path drive = folder.path();
  const std::string first = editor_store({"/first"});
  const std::string second = editor_store({"/second"});
  write_file(drive / "a.txt", "/first\n");
  write_file(drive / "b.txt", "/second\n");
  ASSERT_EQ(run_without_unnamed_files({"--import", (drive / "a.txt").string()}, drive.string()), 0);
  ASSERT_EQ(slurp(drive / "PATH.CFG"), first);

  // A leftover, and a file that another save is writing now.
  write_file(drive / ".PATH.CFG.Left01", first);
  write_file(drive / ".PATH.CFG.Busy01", first);
  const int busy = ::open((drive / ".PATH.CFG.Busy01").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  ASSERT_EQ(run_without_unnamed_files({"--import", (drive / "b.txt").string()}, drive.string()), 0);
  EXPECT_EQ(hidden_copies(drive), std::vector<std::string>{".PATH.CFG.Busy01"});
  ::close(busy);
  fs::remove(drive / ".PATH.CFG.Busy01");

  std::mt19937 random(27);
  int killed = 0;
  int left_by_kills = 0;
  for (int round = 0; round < 120; ++round) {
    const fs::path& sets = round % 2 ? drive / "a.txt" : drive / "b.txt";
    const auto delay = std::chrono::microseconds(200 + random() % 3000);
    if (run_without_unnamed_files({"--import", sets.string()}, drive.string(), delay) == 128 + SIGKILL) ++killed;
    if (!hidden_copies(drive).empty()) ++left_by_kills;
    const std::string store = slurp(drive / "PATH.CFG");
    ASSERT_TRUE(store == first || store == second) << "round " << round;
    ASSERT_EQ(run_without_unnamed_files({"--import", (drive / "a.txt").string()}, drive.string()), 0);
    ASSERT_EQ(hidden_copies(drive), std::vector<std::string>{}) << "round " << round;
    ASSERT_EQ(slurp(drive / "PATH.CFG"), first);
  }
  EXPECT_GT(killed, 0);
  // How many kills left a copy for the next save to remove (about one in
  // eight on ext4), in the test's XML record.
  RecordProperty("copies_left_by_kills", left_by_kills);
}

#endif

}  // namespace
