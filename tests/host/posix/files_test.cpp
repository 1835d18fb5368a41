// The host file rules that only POSIX has: FIFOs and devices, the rights of
// an ordinary user, symbolic links, and signals while a file is written.

#include "host/shared/host_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <thread>

#include "support/host_file_cases.h"
#include "support/ordinary_user.h"
#include "host/virtual/machine.h"
#include "support/run_program.h"

namespace tl {
namespace {

namespace fs = std::filesystem;
using testing::as_ordinary_user;
using testing::names_in;
using testing::write_file;

std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The XDG base directories: XDG_CONFIG_HOME only when it is absolute, else
// ~/.config; the home folder from HOME, else the account's.
TEST(PosixFiles, SettingsFolderFollowsTheXdgRules) {
  const struct {
    std::optional<std::string> home, config;
    std::string settings;
  } cases[] = {
      {"/h", std::nullopt, "/h/.config/trelvane"},
      {"/h", "", "/h/.config/trelvane"},
      {"/h", "/c", "/c/trelvane"},
      {"/h", "relative/config", "/h/.config/trelvane"},
      {"/h", "~/config", "/h/.config/trelvane"},
  };
  for (const auto& c : cases) {
    const UserFolders folders = user_folders([&](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "HOME") return c.home;
      if (std::string(name) == "XDG_CONFIG_HOME") return c.config;
      return std::nullopt;
    });
    EXPECT_EQ(folders.settings, fs::path(c.settings)) << c.config.value_or("(unset)");
    EXPECT_EQ(folders.home, fs::path("/h"));
  }
  const UserFolders account = user_folders([](const char*) { return std::optional<std::string>(); });
  EXPECT_FALSE(account.home.empty()) << "the account's home folder";
  EXPECT_EQ(account.settings, account.home / ".config" / "trelvane");
}

// The folders made for the user's files are the user's alone (0700), those
// that were there keep their modes.
TEST(PosixFiles, MadeDriveFolderIsPrivate) {
  VirtualMachine vm;
  fs::create_directory(vm.drive_path("home"));
  fs::permissions(vm.drive_path("home"), fs::perms(0755));
  const fs::path folder = vm.drive_path("home") / ".config" / "trelvane";
  vm.dos.drive = HostDrive(folder, vm.current_path(""));
  vm.dos.drive.make_root_on_write();
  const mode_t mask = ::umask(0);
  const int code = testing::run_tl(vm, {"/A", "/x"});
  ::umask(mask);
  EXPECT_EQ(code, 0);
  for (const fs::path& made : {folder, folder.parent_path()}) {
    struct stat status {};
    ASSERT_EQ(::stat(made.c_str(), &status), 0) << made;
    EXPECT_EQ(status.st_mode & 07777, 0700u) << made;
  }
  EXPECT_EQ(fs::status(vm.drive_path("home")).permissions(), fs::perms(0755));
}

TEST(PosixFiles, FifosDevicesAndLoopsOfLinksAreRefusedAtOnce) {
  const auto make_fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); };
  testing::expect_refused_at_once({
      // Opened the ordinary way, a FIFO without a writer would wait for ever.
      {"a FIFO, read", [&](VirtualMachine& vm) { make_fifo(vm.drive_path("PATH.CFG")); }, "\\PATH.CFG", FileMode::Read,
       FileProblem::NotRegular},
      {"a FIFO, written", [&](VirtualMachine& vm) { make_fifo(vm.drive_path("do.bat")); }, "\\do.bat", FileMode::Write,
       FileProblem::NotRegular},
      {"a FIFO as the help file", [&](VirtualMachine& vm) { make_fifo(vm.current_path("PATH.HLP")); }, "PATH.HLP",
       FileMode::Read, FileProblem::NotRegular},
      {"a link to a device, read",
       [](VirtualMachine& vm) { fs::create_symlink("/dev/null", vm.drive_path("PATH.CFG")); }, "\\PATH.CFG",
       FileMode::Read, FileProblem::NotRegular},
      {"a link to a device, written",
       [](VirtualMachine& vm) { fs::create_symlink("/dev/null", vm.drive_path("do.bat")); }, "\\do.bat",
       FileMode::Write, FileProblem::NotRegular},
      {"a loop of links",
       [](VirtualMachine& vm) {
         fs::create_symlink("b.cfg", vm.drive_path("PATH.CFG"));
         fs::create_symlink("PATH.CFG", vm.drive_path("b.cfg"));
       },
       "\\PATH.CFG", FileMode::Write, FileProblem::Failed},
  });
}

// What a memory image is opened with: a FIFO would hold the program until
// something wrote to it, and a terminal would give its keystrokes as
// memory.
TEST(PosixFiles, OnlyRegularFilesAreOpenedForReadingAndAtOnce) {
  VirtualMachine vm;
  const fs::path fifo = vm.drive_path("image.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path path;
    FileProblem problem;
    const char* reason;
  } cases[] = {
      {fifo, FileProblem::NotRegular, "not a regular file"},
      {"/dev/null", FileProblem::NotRegular, "not a regular file"},
      {vm.drive_path("missing.bin"), FileProblem::Missing, "No such file or directory"},
  };
  for (const auto& c : cases) {
    FileFault fault;
    EXPECT_EQ(open_regular_file(c.path, fault), -1) << c.path;
    EXPECT_EQ(fault.problem, c.problem) << c.path;
    EXPECT_EQ(fault.reason, c.reason) << c.path;
  }
}

TEST(PosixFiles, AnOrdinaryUserNeitherReadsAFileItMayNotReadNorReplacesOneItMayNotWrite) {
  VirtualMachine vm;
  testing::open_to_ordinary_user(vm.drive_path(""));
  vm.write_drive_file("PATH.CFG", "stored");
  fs::permissions(vm.drive_path("PATH.CFG"), fs::perms::none);
  vm.write_drive_file("do.bat", "@exit");
  fs::permissions(vm.drive_path("do.bat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Another user's file in a folder anyone may write: the tests must run as
  // root to make one.
  const bool others = ::geteuid() == 0;
  if (others) {
    vm.write_drive_file("OTHERS.CFG", "theirs");
    fs::permissions(vm.drive_path("OTHERS.CFG"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  }

  const auto faults_as_expected = [&] {
    HostDrive drive(vm.drive_path(""), vm.current_path(""));
    FileFault fault;
    if (drive.open("\\PATH.CFG", FileMode::Read, fault) || fault.problem != FileProblem::Unreadable) return false;
    if (write_file(drive, "\\do.bat", FileMode::Write, "@PATH=X").problem != FileProblem::Unwritable) return false;
    if (others && write_file(drive, "\\OTHERS.CFG", FileMode::Write, "mine").problem != FileProblem::Unwritable)
      return false;
    // while a file of its own beside them is written
    return write_file(drive, "\\NEW.CFG", FileMode::Write, "mine").problem == FileProblem::None;
  };
  const std::optional<bool> held = as_ordinary_user(faults_as_expected);
  if (!held) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_TRUE(*held);
  fs::permissions(vm.drive_path("PATH.CFG"), fs::perms::owner_read);
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "stored");
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  if (others) {
    EXPECT_EQ(vm.read_drive_file("OTHERS.CFG"), "theirs");
  }
  EXPECT_EQ(names_in(vm.drive_path("")).size(), others ? 4u : 3u) << "NEW.CFG beside the files that were there";
}

TEST(PosixFiles, ALinkIsWrittenThroughToItsTargetAndStaysALink) {
  VirtualMachine vm;
  const fs::path dotfiles = vm.drive_path("dotfiles");
  fs::create_directory(dotfiles);
  std::ofstream(dotfiles / "path.cfg") << "old";
  fs::permissions(dotfiles / "path.cfg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("dotfiles/path.cfg", vm.drive_path("PATH.CFG"));
  // A link to a link, and a link whose target is not there yet.
  fs::create_symlink(dotfiles / "path.cfg", dotfiles / "again.cfg");
  fs::create_symlink("dotfiles/again.cfg", vm.drive_path("do.bat"));
  fs::create_symlink("dotfiles/later.cfg", vm.drive_path("LATER.CFG"));

  const struct {
    const char* dos_name;
    fs::path target;
  } cases[] = {{"\\PATH.CFG", dotfiles / "path.cfg"},
               {"\\do.bat", dotfiles / "path.cfg"},
               {"\\LATER.CFG", dotfiles / "later.cfg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos_name);
    EXPECT_EQ(write_file(vm.dos.drive, c.dos_name, FileMode::Write, c.dos_name).problem, FileProblem::None);
    EXPECT_TRUE(fs::is_symlink(vm.dos.drive.host_path(c.dos_name)));
    std::ifstream target(c.target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), c.dos_name);
  }
  EXPECT_EQ(fs::status(dotfiles / "path.cfg").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the target keeps its permissions";
  EXPECT_EQ(names_in(dotfiles), (std::set<std::string>{"again.cfg", "later.cfg", "path.cfg"}));
  EXPECT_EQ(names_in(vm.drive_path("")), (std::set<std::string>{"LATER.CFG", "PATH.CFG", "do.bat", "dotfiles"}));
}

// A signal that arrives while a file is half written waits until the file
// has replaced the old one or is gone, so one that ends the program never
// leaves the new file beside the old.
volatile sig_atomic_t signals_arrived = 0;
void count_signal(int) { signals_arrived = signals_arrived + 1; }

TEST(PosixFiles, SignalsWaitWhileAFileIsHalfWritten) {
  struct sigaction counting {};
  counting.sa_handler = count_signal;
  sigemptyset(&counting.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &counting, &before), 0);
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "dropped unclosed");
    signals_arrived = 0;
    VirtualMachine vm;
    auto file = testing::half_written_store(vm);
    ASSERT_TRUE(file);
    ::raise(SIGUSR1);
    EXPECT_EQ(signals_arrived, 0) << "the signal waits while the new file stands beside the old";
    if (closed) {
      EXPECT_TRUE(file->close());
    } else {
      file.reset();
    }
    EXPECT_EQ(signals_arrived, 1) << "and arrives once the file is whole or gone";
    EXPECT_EQ(names_in(vm.drive_path("")), std::set<std::string>{"PATH.CFG"});
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), closed ? "new" : "old store");
  }
  ::sigaction(SIGUSR1, &before, nullptr);
}

// The batch file's folder, made by the wrapper, with another account able to
// reach it: that account plants a link to a file of the user's, or a FIFO,
// where the batch file will be, or swaps the folder while the run goes on.
class BatchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(vm.drive_path("runtime"));
    testing::open_to_ordinary_user(vm.drive_path("runtime"));
    fs::permissions(vm.drive_path("runtime"), fs::perms::owner_all);
    vm.write_drive_file("victim.txt", "the user's own");
  }
  fs::path folder() const { return vm.drive_path("runtime"); }
  fs::path batch() const { return folder() / "trelvane-1.bat"; }
  // The other account does `plant`; false when it could not.
  bool as_other_account(const std::function<bool()>& plant) {
    const std::optional<bool> done = as_ordinary_user(plant);
    if (!done) skipped = true;
    return done.value_or(false);
  }
  FileFault write_batch(FileMode mode = FileMode::Handover) {
    HostDrive drive(vm.drive_path(""), vm.current_path(""), batch());
    return write_file(drive, "\\do.bat", mode, "@PATH=/opt/new");
  }
  VirtualMachine vm;
  bool skipped = false;
};

TEST_F(BatchFolder, AFolderOthersMayWriteIsRefusedUnlessItIsSticky) {
  const struct {
    const char* name;
    fs::perms mode;
    bool refused;
  } cases[] = {
      {"0700", fs::perms::owner_all, false},
      {"0777", fs::perms::all, true},
      {"0770", fs::perms::owner_all | fs::perms::group_all, true},
      {"0702", fs::perms::owner_all | fs::perms::others_write, true},
      {"1777", fs::perms::all | fs::perms::sticky_bit, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(batch());
    fs::permissions(folder(), c.mode);
    const FileFault fault = write_batch();
    if (c.refused) {
      EXPECT_EQ(fault.problem, FileProblem::Unwritable);
      EXPECT_EQ(fault.reason, "other users may write its folder");
      EXPECT_FALSE(fs::exists(batch()));
    } else {
      EXPECT_EQ(fault.problem, FileProblem::None) << fault.reason;
      EXPECT_EQ(slurp(batch()), "@PATH=/opt/new");
    }
  }
}

TEST_F(BatchFolder, WhatAnotherAccountPlantsThereIsNeverFollowedOpenedOrReplaced) {
  fs::permissions(folder(), fs::perms::all | fs::perms::sticky_bit);
  const fs::path victim = vm.drive_path("victim.txt");
  const struct {
    const char* name;
    std::function<bool()> plant;
    FileProblem problem;
  } cases[] = {
      {"a link to a file of the user's", [&] { return ::symlink(victim.c_str(), batch().c_str()) == 0; },
       FileProblem::NotRegular},
      {"a link to where a file of the user's would be made",
       [&] { return ::symlink(vm.drive_path("made.txt").c_str(), batch().c_str()) == 0; }, FileProblem::NotRegular},
      {"a FIFO", [&] { return ::mkfifo(batch().c_str(), 0666) == 0; }, FileProblem::NotRegular},
      {"a file of its own", [&] { return std::ofstream(batch()) << "@PATH=/theirs", true; }, FileProblem::Unwritable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(batch());
    if (!as_other_account(c.plant)) {
      if (skipped) GTEST_SKIP() << "no unprivileged user to plant files as";
      FAIL() << "could not plant it";
    }
    if (::geteuid() != 0 && c.problem == FileProblem::Unwritable) continue;  // the user's own file, then
    for (const FileMode mode : {FileMode::Reset, FileMode::Handover}) {
      // A FIFO would hold the run here for good if it were opened.
      const FileFault fault = write_batch(mode);
      EXPECT_EQ(fault.problem, c.problem) << fault.reason;
    }
    EXPECT_EQ(vm.read_drive_file("victim.txt"), "the user's own");
    EXPECT_FALSE(fs::exists(vm.drive_path("made.txt")));
    EXPECT_EQ(names_in(folder()), std::set<std::string>{"trelvane-1.bat"}) << "nothing beside it";
  }
}

// Every folder written into has the batch folder's rules, and a link there
// is followed only when it is the user's own or root's: the drive, where a
// run without the wrapper writes do.bat, may be a folder that others share.
TEST(PosixFiles, FoldersWrittenIntoFollowOnlyLinksOfTheUserOrRoot) {
  VirtualMachine vm;
  const fs::path drive = vm.drive_path("drive");
  const fs::path own = vm.drive_path("own");
  fs::create_directories(drive);
  fs::create_directories(own);
  fs::permissions(vm.drive_path(""), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  std::ofstream(own / "path.cfg") << "the user's own";
  const struct {
    const char* name;
    fs::perms drive_mode;
    std::function<bool()> make;  // run as the other account when `planted`
    bool planted;
    std::string reason;  // none: written through to own/path.cfg
  } cases[] = {
      {"the user's link in a private drive", fs::perms::owner_all,
       [&] { return ::symlink((own / "path.cfg").c_str(), (drive / "PATH.CFG").c_str()) == 0; }, false, ""},
      {"the user's link in a sticky drive", fs::perms::all | fs::perms::sticky_bit,
       [&] { return ::symlink((own / "path.cfg").c_str(), (drive / "PATH.CFG").c_str()) == 0; }, false, ""},
      {"a drive that others may write", fs::perms::all, [] { return true; }, false, "other users may write its folder"},
      {"a link into a folder that is not there", fs::perms::owner_all,
       [&] { return ::symlink((own / "clone" / "path.cfg").c_str(), (drive / "PATH.CFG").c_str()) == 0; }, false,
       "a link to " + (own / "clone" / "path.cfg").string() + ", whose folder " + (own / "clone").string() +
           " is not there"},
      // Last, as it needs root and the unprivileged user.
      {"another account's link in a sticky drive", fs::perms::all | fs::perms::sticky_bit,
       [&] { return ::symlink((own / "path.cfg").c_str(), (drive / "PATH.CFG").c_str()) == 0; }, true,
       "a symbolic link of another user's, which is not followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(drive / "PATH.CFG");
    fs::permissions(drive, c.drive_mode);
    if (c.planted) {
      const std::optional<bool> planted = as_ordinary_user(c.make);
      if (!planted || ::geteuid() != 0) GTEST_SKIP() << "needs root and an unprivileged user to plant a link as";
      ASSERT_TRUE(*planted);
    } else {
      ASSERT_TRUE(c.make());
    }
    HostDrive host(drive, vm.current_path(""));
    const FileFault fault = write_file(host, "\\PATH.CFG", FileMode::Write, "new");
    EXPECT_EQ(fault.reason, c.reason);
    EXPECT_EQ(slurp(own / "path.cfg"), c.reason.empty() ? "new" : "the user's own");
    if (c.reason.empty()) std::ofstream(own / "path.cfg") << "the user's own";
  }
}

// The folder as it was opened at start is where the file goes, even when
// its name leads elsewhere by the time the file is written.
TEST_F(BatchFolder, AFolderSwappedDuringTheRunChangesNothing) {
  HostDrive drive(vm.drive_path(""), vm.current_path(""), batch());
  fs::create_directory(vm.drive_path("elsewhere"));
  fs::rename(folder(), vm.drive_path("moved-aside"));
  fs::create_directory_symlink(vm.drive_path("elsewhere"), folder());
  fs::create_symlink(vm.drive_path("victim.txt"), vm.drive_path("elsewhere") / "trelvane-1.bat");
  EXPECT_EQ(write_file(drive, "\\do.bat", FileMode::Handover, "@PATH=/opt/new").problem, FileProblem::None);
  EXPECT_EQ(slurp(vm.drive_path("moved-aside") / "trelvane-1.bat"), "@PATH=/opt/new");
  EXPECT_EQ(vm.read_drive_file("victim.txt"), "the user's own");
  EXPECT_TRUE(fs::is_symlink(vm.drive_path("elsewhere") / "trelvane-1.bat"));
}

// Another account holds the store's lock and does not let go: the save
// gives up after a short wait with nothing written, and a signal that comes
// meanwhile is not held back.
TEST(PosixFiles, ALockAnotherAccountHoldsIsWaitedForBrieflyWithSignalsLetThrough) {
  VirtualMachine vm;
  testing::open_to_ordinary_user(vm.drive_path(""));
  fs::permissions(vm.drive_path(""), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  vm.write_drive_file("PATH.CFG", "old store");
  fs::permissions(vm.drive_path("PATH.CFG"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const pid_t holder = testing::hold_lock_as_ordinary_user(vm.drive_path("PATH.CFG"));
  if (holder == 0) GTEST_SKIP() << "no unprivileged user to hold the lock as";
  const auto stop_holder = [&] {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  };

  struct sigaction counting {};
  counting.sa_handler = count_signal;
  sigemptyset(&counting.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &counting, &before), 0);
  signals_arrived = 0;
  // The signal comes from a thread of its own while the save waits.
  std::atomic<bool> waiting_started = false;
  int arrived_while_waiting = -1;
  const pthread_t main_thread = ::pthread_self();
  std::thread signaller([&] {
    while (!waiting_started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::pthread_kill(main_thread, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    arrived_while_waiting = signals_arrived;
  });

  testing::read_file(vm.dos.drive, "\\PATH.CFG");
  const auto start = std::chrono::steady_clock::now();
  waiting_started = true;
  const FileFault fault = write_file(vm.dos.drive, "\\PATH.CFG", FileMode::WriteBack, "new");
  const auto waited = std::chrono::steady_clock::now() - start;
  signaller.join();
  ::sigaction(SIGUSR1, &before, nullptr);
  stop_holder();

  EXPECT_EQ(fault.problem, FileProblem::Locked);
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_EQ(arrived_while_waiting, 1) << "the signal arrives while the save waits";
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "old store");
  EXPECT_EQ(names_in(vm.drive_path("")), std::set<std::string>{"PATH.CFG"});
}

#ifdef __linux__
// SIGKILL cannot be held back. Killed at any moment of a save, a run leaves
// the store whole and nothing beside it, but for the one name a new store
// has between being given a name and being renamed over the old one: that
// is whole too, and the next save removes it.
TEST(PosixFiles, SigkillDuringASaveLeavesNoNewFileBehind) {
  // On the build folder's own file system, not a temporary one of the
  // system's choosing.
  char pattern[] = TRELVANE_TEST_SCRATCH "/sigkill-drive-XXXXXX";
  ASSERT_TRUE(::mkdtemp(pattern));
  const fs::path folder = pattern;
  const struct Removed {
    fs::path folder;
    ~Removed() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removed{folder};
  const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "the build folder's file system has no unnamed files (O_TMPFILE)";
  ::close(probe);

  constexpr std::size_t store_size = 1600;
  const auto whole = [&](const fs::path& path) {
    const std::string bytes = slurp(path);
    return bytes.size() == store_size && bytes.find_first_not_of(bytes[0]) == std::string::npos;
  };
  std::ofstream(folder / "PATH.CFG", std::ios::binary) << std::string(store_size, 'a');
  const auto save_for_ever = [&] {
    for (char letter = 'b';; letter = letter == 'z' ? 'b' : static_cast<char>(letter + 1)) {
      HostDrive drive(folder, folder);
      testing::read_file(drive, "\\PATH.CFG");
      write_file(drive, "\\PATH.CFG", FileMode::WriteBack, std::string(store_size, letter));
    }
  };
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> moment_us(200, 3000);
  int left_in_the_instant = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      save_for_ever();
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    EXPECT_TRUE(whole(folder / "PATH.CFG"));
    for (const std::string& name : names_in(folder)) {
      if (name == "PATH.CFG") continue;
      EXPECT_EQ(name, ".PATH.CFG.new") << "only the name between link and rename";
      EXPECT_TRUE(whole(folder / name));
      ++left_in_the_instant;
    }
  }
  HostDrive drive(folder, folder);
  testing::read_file(drive, "\\PATH.CFG");
  EXPECT_EQ(write_file(drive, "\\PATH.CFG", FileMode::WriteBack, std::string(store_size, 'z')).problem,
            FileProblem::None);
  EXPECT_EQ(names_in(folder), std::set<std::string>{"PATH.CFG"});
  RecordProperty("killed_between_link_and_rename", left_in_the_instant);
}
#endif

}  // namespace
}  // namespace tl
