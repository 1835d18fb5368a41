#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/virtual_machine.h"
#include "run_program.h"

namespace tl {
namespace {

namespace fs = std::filesystem;

TEST(HostFiles, RootNamesAreInTheDriveAndBareNamesInTheCurrentDirectory) {
  VirtualMachine vm;
  EXPECT_EQ(vm.dos.drive.host_path("\\do.bat"), vm.drive_path("do.bat"));
  EXPECT_EQ(vm.dos.drive.host_path("PATH.HLP"), vm.current_path("PATH.HLP"));
  EXPECT_EQ(vm.dos.drive.host_path("C:\\PATH.CFG"), vm.drive_path("PATH.CFG"));
}

TEST(HostFiles, ExistingFilesAreFoundWhateverTheirCase) {
  VirtualMachine vm;
  vm.write_drive_file("Path.Cfg", "stored");
  auto file = vm.dos.open_file("\\PATH.CFG", FileMode::Read);
  ASSERT_TRUE(file);
  char bytes[6];
  EXPECT_EQ(file->read(bytes, 6), 6u);
  EXPECT_EQ(std::string(bytes, 6), "stored");
  EXPECT_FALSE(vm.dos.open_file("\\MISSING.CFG", FileMode::Read));
  EXPECT_FALSE(vm.dos.open_file("\\", FileMode::Read)) << "a directory is no file";
}

TEST(HostFiles, WrittenFileReplacesTheOldOneOnlyWhenClosed) {
  VirtualMachine vm;
  vm.write_drive_file("PATH.CFG", "old store");
  {
    auto file = vm.dos.open_file("\\PATH.CFG", FileMode::Write);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("new", 3));
    EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "old store") << "not replaced before the close";
  }  // dropped without a close: the old file stays whole
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "old store");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(vm.drive_path(""))) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";

  auto file = vm.dos.open_file("\\path.cfg", FileMode::Write);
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

TEST(HostFiles, DriveDirectoryComesFromTheEnvironment) {
  EXPECT_EQ(host_drive_directory("/drive", "/home/user"), fs::path("/drive"));
  EXPECT_EQ(host_drive_directory("", "/home/user"), fs::path("/home/user"));
  EXPECT_EQ(host_drive_directory(nullptr, "/home/user"), fs::path("/home/user"));
  EXPECT_FALSE(host_drive_directory(nullptr, nullptr).empty()) << "the account's home directory";
}

}  // namespace
}  // namespace tl
