#include "host/shared/host_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/host_file_cases.h"
#include "support/case_names.h"
#include "host/shared/host_dos.h"
#include "host/virtual/machine.h"
#include "support/run_program.h"

namespace tl {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_file;
using testing::write_file;

void write_file_at(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file_at(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
  FileFault fault;
  {
    auto file = testing::half_written_store(vm);
    ASSERT_TRUE(file);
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
  for (const char* name : {"\\do.bat", "\\DO.BAT", "C:\\do.bat", "/do.bat"})
    EXPECT_EQ(vm.dos.drive.host_path(name), batch) << name;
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
  testing::expect_refused_at_once({
      {"missing", [](VirtualMachine&) {}, "\\PATH.CFG", FileMode::Read, FileProblem::Missing},
      {"a folder, read", [](VirtualMachine& vm) { fs::create_directory(vm.drive_path("PATH.CFG")); }, "\\PATH.CFG",
       FileMode::Read, FileProblem::NotRegular},
      {"a folder, written", [](VirtualMachine& vm) { fs::create_directory(vm.drive_path("PATH.CFG")); }, "\\PATH.CFG",
       FileMode::Write, FileProblem::NotRegular},
      {"read-only for everyone",
       [](VirtualMachine& vm) {
         vm.write_drive_file("do.bat", "@exit");
         fs::permissions(vm.drive_path("do.bat"),
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "\\do.bat", FileMode::Write, FileProblem::Unwritable},
      {"in a folder that is not there", [](VirtualMachine&) {}, "\\NOWHERE\\PATH.CFG", FileMode::Write,
       FileProblem::Unwritable},
  });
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
       [](HostDrive& other, const fs::path&) { write_file(other, "\\PATH.CFG", FileMode::WriteBack, "theirs"); }, false,
       "theirs"},
      {"changed in place", true, [](HostDrive&, const fs::path& file) { std::ofstream(file, std::ios::app) << "+"; },
       false, "first+"},
      {"removed", true, [](HostDrive&, const fs::path& file) { fs::remove(file); }, false, std::nullopt},
      {"missing and still missing", false, [](HostDrive&, const fs::path&) {}, true, "mine"},
      {"missing, then created by the other run", false,
       [](HostDrive& other, const fs::path&) { write_file(other, "\\PATH.CFG", FileMode::WriteBack, "theirs"); }, false,
       "theirs"},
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

// A bare name is looked for in the first folder (TRELVANE_HELP_DIR, or the
// working directory), then in the others in order (the working directory,
// the installed help); only for reading.
TEST(HostFiles, BareNamesAreLookedForInTheHelpFoldersInOrder) {
  VirtualMachine vm;
  const fs::path working = vm.drive_path("working");
  const fs::path installed = vm.drive_path("installed");
  fs::create_directories(working);
  fs::create_directories(installed);
  vm.dos.drive.look_for_bare_names_in({working, installed});
  const auto read_help = [&] {
    FileFault fault;
    auto file = vm.dos.open_file("PATH.HLP", FileMode::Read, fault);
    char bytes[16] = {};
    return file ? std::string(bytes, file->read(bytes, sizeof bytes)) : std::string("(none)");
  };
  EXPECT_EQ(read_help(), "(none)");
  write_file_at(installed / "PATH.HLP", "installed");
  EXPECT_EQ(read_help(), "installed");
  write_file_at(working / "path.hlp", "working");
  EXPECT_EQ(read_help(), "working") << "an earlier folder wins, whatever the case of the name";
  vm.write_current_file("PATH.HLP", "first");
  EXPECT_EQ(read_help(), "first");
  EXPECT_EQ(write_file(vm.dos.drive, "NEW.TXT", FileMode::Write, "x").problem, FileProblem::None);
  EXPECT_TRUE(fs::exists(vm.current_path("NEW.TXT"))) << "a bare name is written in the first folder";
}

// Where PATH.CFG and do.bat go: TRELVANE_DRIVE, else the host's folder for
// a program's files, unless the home folder holds a PATH.CFG from earlier.
// The settings name both hosts' variables, so each host finds its own.
struct DriveFolderCase {
  const char* name;
  const char* trelvane_drive;  // null: unset
  const char* home_store;      // a name at the top of the home folder, or null
  bool settings_store;         // PATH.CFG in the settings folder
  enum { Drive, Home, Settings } chosen;
};

class DriveFolderChoice : public ::testing::TestWithParam<DriveFolderCase> {};

TEST_P(DriveFolderChoice, FollowsTheSettingsAndTheFilesThere) {
  const DriveFolderCase& c = GetParam();
  VirtualMachine vm;
  const fs::path home = vm.drive_path("home");
  const fs::path config = vm.drive_path("config");
  const fs::path drive = vm.drive_path("drive");
  const HostSetting setting = [&](const char* name) -> std::optional<std::string> {
    const std::string n = name;
    if (n == "TRELVANE_DRIVE" && c.trelvane_drive) return std::string(c.trelvane_drive).empty() ? "" : drive.string();
    if (n == "HOME" || n == "USERPROFILE") return home.string();
    if (n == "XDG_CONFIG_HOME" || n == "APPDATA") return config.string();
    return std::nullopt;
  };
  const fs::path settings = user_folders(setting).settings;
  fs::create_directories(home);
  if (c.home_store) {
    if (std::string(c.home_store) == "folder")
      fs::create_directory(home / "PATH.CFG");
    else
      write_file_at(home / c.home_store, "stored");
  }
  if (c.settings_store) {
    fs::create_directories(settings);
    write_file_at(settings / "PATH.CFG", "stored");
  }
  const DriveFolder chosen = drive_folder(setting);
  const fs::path want = c.chosen == DriveFolderCase::Drive  ? drive
                        : c.chosen == DriveFolderCase::Home ? home
                                                            : settings;
  EXPECT_EQ(chosen.path, want);
  EXPECT_EQ(chosen.made_on_write, c.chosen == DriveFolderCase::Settings) << "only the host's own folder is made";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DriveFolderChoice,
    ::testing::Values(DriveFolderCase{"TrelvaneDriveWins", "set", "PATH.CFG", true, DriveFolderCase::Drive},
                      DriveFolderCase{"EmptyTrelvaneDriveIsUnset", "", nullptr, false, DriveFolderCase::Settings},
                      DriveFolderCase{"NewUser", nullptr, nullptr, false, DriveFolderCase::Settings},
                      DriveFolderCase{"StoreFromEarlierInTheHome", nullptr, "PATH.CFG", false, DriveFolderCase::Home},
                      DriveFolderCase{"StoreFromEarlierInAnyCase", nullptr, "path.cfg", false, DriveFolderCase::Home},
                      DriveFolderCase{"MovedStoreWins", nullptr, "PATH.CFG", true, DriveFolderCase::Settings},
                      DriveFolderCase{"FolderNamedLikeTheStore", nullptr, "folder", false, DriveFolderCase::Settings},
                      DriveFolderCase{"OnlyABatchFileInTheHome", nullptr, "do.bat", false, DriveFolderCase::Settings}),
    testing::case_name);

// The host's folder is made at the first write, and a run that only reads
// leaves none; one that cannot be made says which and why.
TEST(HostFiles, DriveFolderIsMadeWhenFirstWrittenOnly) {
  VirtualMachine vm;
  const fs::path folder = vm.drive_path("new") / "config" / "trelvane";
  vm.dos.drive = HostDrive(folder, vm.current_path(""));
  vm.dos.drive.make_root_on_write();
  testing::read_file(vm.dos.drive, "\\PATH.CFG");
  EXPECT_FALSE(fs::exists(vm.drive_path("new"))) << "reading makes nothing";
  EXPECT_EQ(write_file(vm.dos.drive, "\\PATH.CFG", FileMode::Write, "store").problem, FileProblem::None);
  EXPECT_EQ(read_file_at(folder / "PATH.CFG"), "store");
  EXPECT_EQ(testing::run_tl(vm, {"/A", "C:\\X"}), 0);
  EXPECT_EQ(read_file_at(folder / "do.bat").rfind("@PATH=", 0), 0u);
}

TEST(HostFiles, DriveFolderThatCannotBeMadeIsNamed) {
  VirtualMachine vm;
  vm.write_drive_file("config", "a file where the folder would be");
  vm.dos.drive = HostDrive(vm.drive_path("config") / "trelvane", vm.current_path(""));
  vm.dos.drive.make_root_on_write();
  EXPECT_EQ(testing::run_tl(vm, {"/A", "C:\\X"}), 2);
  EXPECT_NE(vm.standard_error.find("cannot make the folder " + vm.drive_path("config").string()), std::string::npos)
      << vm.standard_error;
}

}  // namespace
}  // namespace tl
