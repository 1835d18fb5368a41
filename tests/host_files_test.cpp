#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "ordinary_user.h"
#include "platform/virtual_machine.h"
#include "run_program.h"

namespace tl {
namespace {

namespace fs = std::filesystem;
using testing::as_ordinary_user;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Opens, writes and closes; the fault of whichever step failed.
FileFault write_file(HostDrive& drive, std::string_view dos_name, FileMode mode, const std::string& bytes) {
  FileFault fault;
  auto file = drive.open(dos_name, mode, fault);
  if (!file) return fault;
  if (!file->write(bytes.data(), bytes.size()) || !file->close()) return file->fault();
  return fault;
}

void read_file(HostDrive& drive, std::string_view dos_name) {
  FileFault fault;
  if (auto file = drive.open(dos_name, FileMode::Read, fault)) file->close();
}

TEST(HostFiles, RootNamesAreInTheDriveAndBareNamesInTheCurrentDirectory) {
  VirtualMachine vm;
  EXPECT_EQ(vm.dos.drive.host_path("\\do.bat"), vm.drive_path("do.bat"));
  EXPECT_EQ(vm.dos.drive.host_path("PATH.HLP"), vm.current_path("PATH.HLP"));
  EXPECT_EQ(vm.dos.drive.host_path("C:\\PATH.CFG"), vm.drive_path("PATH.CFG"));
}

TEST(HostFiles, ExistingFilesAreFoundWhateverTheirCase) {
  VirtualMachine vm;
  vm.write_drive_file("Path.Cfg", "stored");
  FileFault fault;
  auto file = vm.dos.open_file("\\PATH.CFG", FileMode::Read, fault);
  ASSERT_TRUE(file);
  char bytes[6];
  EXPECT_EQ(file->read(bytes, 6), 6u);
  EXPECT_EQ(std::string(bytes, 6), "stored");
}

TEST(HostFiles, WrittenFileReplacesTheOldOneOnlyWhenClosed) {
  VirtualMachine vm;
  vm.write_drive_file("PATH.CFG", "old store");
  FileFault fault;
  {
    auto file = vm.dos.open_file("\\PATH.CFG", FileMode::Write, fault);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("new", 3));
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "old store") << "not replaced before the close";
  }  // dropped without a close: the old file stays whole
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "old store");
  EXPECT_EQ(names_in(vm.drive_path("")), std::set<std::string>{"PATH.CFG"}) << "no temporary file is left behind";

  auto file = vm.dos.open_file("\\path.cfg", FileMode::Write, fault);
  ASSERT_TRUE(file->write("new", 3));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "new") << "written under the name it already had";
}

TEST(HostFiles, ANamedBatchFileStandsForDoBatAlone) {
  VirtualMachine vm;
  const fs::path batch = vm.current_path("private.bat");
  vm.dos.drive = HostDrive(vm.drive_path(""), vm.current_path(""), batch);
  for (const char* name : {"\\do.bat", "\\DO.BAT", "C:\\do.bat", "/do.bat"}) EXPECT_EQ(vm.dos.drive.host_path(name), batch) << name;
  EXPECT_EQ(vm.dos.drive.host_path("do.bat"), vm.current_path("do.bat")) << "a bare do.bat is another file";
  EXPECT_EQ(vm.dos.drive.host_path("\\PATH.CFG"), vm.drive_path("PATH.CFG"));
  EXPECT_EQ(vm.dos.drive.host_path("\\sub\\do.bat"), vm.drive_path("sub/do.bat"));

  // A whole run: the start's "@exit" and the new PATH go there, and the drive
  // directory's own do.bat is left as it was.
  vm.write_drive_file("do.bat", "@PATH=/tmp/evil");
  vm.dos.environment = {"PATH=C:\\DOS"};
  EXPECT_EQ(testing::run_tl(vm, {"/A", "C:\\BIN"}), 0);
  std::ifstream file(batch, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "@PATH=C:\\DOS;C:\\BIN");
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=/tmp/evil");
}

TEST(HostFiles, FilesThatCannotBeOpenedSayWhyAtOnce) {
  const auto make_fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); };
  const struct {
    const char* name;
    std::function<void(VirtualMachine&)> set_up;
    const char* dos_name;
    FileMode mode;
    FileProblem problem;
  } cases[] = {
      {"missing", [](VirtualMachine&) {}, "\\PATH.CFG", FileMode::Read, FileProblem::Missing},
      {"a folder, read", [](VirtualMachine& vm) { fs::create_directory(vm.drive_path("PATH.CFG")); }, "\\PATH.CFG",
       FileMode::Read, FileProblem::NotRegular},
      {"a folder, written", [](VirtualMachine& vm) { fs::create_directory(vm.drive_path("PATH.CFG")); },
       "\\PATH.CFG", FileMode::Write, FileProblem::NotRegular},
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
      {"read-only for everyone",
       [](VirtualMachine& vm) {
         vm.write_drive_file("do.bat", "@exit");
         fs::permissions(vm.drive_path("do.bat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "\\do.bat", FileMode::Write, FileProblem::Unwritable},
      {"in a folder that is not there", [](VirtualMachine&) {}, "\\NOWHERE\\PATH.CFG", FileMode::Write,
       FileProblem::Unwritable},
      {"a loop of links",
       [](VirtualMachine& vm) {
         fs::create_symlink("b.cfg", vm.drive_path("PATH.CFG"));
         fs::create_symlink("PATH.CFG", vm.drive_path("b.cfg"));
       },
       "\\PATH.CFG", FileMode::Write, FileProblem::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualMachine vm;
    c.set_up(vm);
    const std::set<std::string> before = names_in(vm.drive_path(""));
    FileFault fault;
    EXPECT_FALSE(vm.dos.open_file(c.dos_name, c.mode, fault));
    EXPECT_EQ(fault.problem, c.problem);
    EXPECT_FALSE(fault.reason.empty());
    EXPECT_EQ(names_in(vm.drive_path("")), before) << "nothing is created or replaced";
  }
}

TEST(HostFiles, AnOrdinaryUserNeitherReadsAFileItMayNotReadNorReplacesOneItMayNotWrite) {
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

TEST(HostFiles, ALinkIsWrittenThroughToItsTargetAndStaysALink) {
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

// Two runs on one drive: this run read the store (or found none), another
// run then did something to it, and this run writes it back.
TEST(HostFiles, WritingBackReplacesOnlyAFileNoOtherRunChangedSinceItWasRead) {
  const struct {
    const char* name;
    bool there_at_first;
    std::function<void(HostDrive& other, const fs::path& file)> meanwhile;
    bool replaced;
    std::optional<std::string> left;  // none: no file
  } cases[] = {
      {"unchanged", true, [](HostDrive&, const fs::path&) {}, true, "mine"},
      {"saved by the other run", true,
       [](HostDrive& other, const fs::path&) { write_file(other, "\\PATH.CFG", FileMode::WriteBack, "theirs"); },
       false, "theirs"},
      {"changed in place", true, [](HostDrive&, const fs::path& file) { std::ofstream(file, std::ios::app) << "+"; },
       false, "first+"},
      {"removed", true, [](HostDrive&, const fs::path& file) { fs::remove(file); }, false, std::nullopt},
      {"missing and still missing", false, [](HostDrive&, const fs::path&) {}, true, "mine"},
      {"missing, then created by the other run", false,
       [](HostDrive& other, const fs::path&) { write_file(other, "\\PATH.CFG", FileMode::WriteBack, "theirs"); },
       false, "theirs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualMachine vm;
    const fs::path file = vm.drive_path("PATH.CFG");
    if (c.there_at_first) vm.write_drive_file("PATH.CFG", "first");
    HostDrive other(vm.drive_path(""), vm.current_path(""));
    read_file(vm.dos.drive, "\\PATH.CFG");
    read_file(other, "\\PATH.CFG");
    c.meanwhile(other, file);
    const FileFault fault = write_file(vm.dos.drive, "\\PATH.CFG", FileMode::WriteBack, "mine");
    EXPECT_EQ(fault.problem, c.replaced ? FileProblem::None : FileProblem::Changed);
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), c.left);
    EXPECT_EQ(names_in(vm.drive_path("")).size(), c.left ? 1u : 0u) << "no temporary file is left behind";
  }
  // A file this run never read is written as any other.
  VirtualMachine vm;
  vm.write_drive_file("PATH.CFG", "first");
  EXPECT_EQ(write_file(vm.dos.drive, "\\PATH.CFG", FileMode::WriteBack, "mine").problem, FileProblem::None);
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "mine");
}

// A signal that arrives while a file is half written waits until the file
// has replaced the old one or is gone, so one that ends the program never
// leaves the new file beside the old.
volatile sig_atomic_t signals_arrived = 0;
void count_signal(int) { signals_arrived = signals_arrived + 1; }

TEST(HostFiles, SignalsWaitWhileAFileIsHalfWritten) {
  struct sigaction counting {};
  counting.sa_handler = count_signal;
  sigemptyset(&counting.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &counting, &before), 0);
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "dropped unclosed");
    signals_arrived = 0;
    VirtualMachine vm;
    vm.write_drive_file("PATH.CFG", "old store");
    FileFault fault;
    auto file = vm.dos.open_file("\\PATH.CFG", FileMode::Write, fault);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("new", 3));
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

TEST(HostFiles, DriveDirectoryComesFromTheEnvironment) {
  EXPECT_EQ(host_drive_directory("/drive", "/home/user"), fs::path("/drive"));
  EXPECT_EQ(host_drive_directory("", "/home/user"), fs::path("/home/user"));
  EXPECT_EQ(host_drive_directory(nullptr, "/home/user"), fs::path("/home/user"));
  EXPECT_FALSE(host_drive_directory(nullptr, nullptr).empty()) << "the account's home directory";
}

}  // namespace
}  // namespace tl
