// The host file rules that only POSIX has: FIFOs and devices, the rights of
// an ordinary user, symbolic links, and signals while a file is written.

#include "host/shared/host_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "host_file_cases.h"
#include "ordinary_user.h"
#include "host/virtual/virtual_machine.h"
#include "run_program.h"

namespace tl {
namespace {

namespace fs = std::filesystem;
using testing::as_ordinary_user;
using testing::names_in;
using testing::write_file;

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
      {"a FIFO, read", [&](VirtualMachine& vm) { make_fifo(vm.drive_path("PATH.CFG")); }, "\\PATH.CFG",
       FileMode::Read, FileProblem::NotRegular},
      {"a FIFO, written", [&](VirtualMachine& vm) { make_fifo(vm.drive_path("do.bat")); }, "\\do.bat",
       FileMode::Write, FileProblem::NotRegular},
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
    fs::permissions(vm.drive_path("OTHERS.CFG"), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read | fs::perms::others_read);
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
  } cases[] = {{"\\PATH.CFG", dotfiles / "path.cfg"}, {"\\do.bat", dotfiles / "path.cfg"},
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

}  // namespace
}  // namespace tl
