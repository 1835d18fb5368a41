// The host file rules that only Windows has: devices and pipes, a file that
// another program holds, the read-only attribute, and an interrupt while a
// file is written.

#include "host/shared/host_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <random>

#include "support/host_file_cases.h"
#include "host/windows/give_back.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::write_file;

TEST(WindowsFiles, DevicesAndPipesAreRefusedAtOnce) {
  std::random_device random;
  const std::wstring pipe_name = L"\\\\.\\pipe\\trelvane-test-" + std::to_wstring(random());
  // A pipe that no one ever writes to: opened the ordinary way and read, it
  // would hold the program.
  const HANDLE pipe = CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const struct {
    const char* name;
    fs::path batch_file;
    FileMode mode;
  } cases[] = {
      {"the device NUL, written", L"NUL", FileMode::Write},
      {"the device NUL, read", L"NUL", FileMode::Read},
      {"a pipe, read", pipe_name, FileMode::Read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualMachine vm;
    vm.dos.drive = HostDrive(vm.drive_path(""), vm.current_path(""), c.batch_file);
    FileFault fault;
    EXPECT_FALSE(vm.dos.open_file("\\do.bat", c.mode, fault));
    EXPECT_EQ(fault.problem, FileProblem::NotRegular);
    EXPECT_TRUE(names_in(vm.drive_path("")).empty());
  }
  CloseHandle(pipe);
}

TEST(WindowsFiles, AFileAnotherProgramHoldsIsNeitherReadNorReplaced) {
  VirtualMachine vm;
  vm.write_drive_file("PATH.CFG", "stored");
  const HANDLE held = CreateFileW(vm.drive_path("PATH.CFG").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FileFault fault;
  EXPECT_FALSE(vm.dos.open_file("\\PATH.CFG", FileMode::Read, fault));
  EXPECT_EQ(fault.problem, FileProblem::Unreadable);
  EXPECT_FALSE(fault.reason.empty());
  EXPECT_EQ(write_file(vm.dos.drive, "\\PATH.CFG", FileMode::Write, "mine").problem, FileProblem::Unwritable);
  CloseHandle(held);
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "stored");
  EXPECT_EQ(names_in(vm.drive_path("")).size(), 1u);
}

TEST(WindowsFiles, TheReadOnlyAttributeHoldsForThisProgramToo) {
  VirtualMachine vm;
  vm.write_drive_file("do.bat", "@exit");
  ASSERT_TRUE(SetFileAttributesW(vm.drive_path("do.bat").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(write_file(vm.dos.drive, "\\do.bat", FileMode::Write, "@PATH=X").reason, "the file is read-only");
  SetFileAttributesW(vm.drive_path("do.bat").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
}

// An interrupt (the console's Ctrl+C handler) that ends the program while a
// file is half written removes the new file; the old one stays whole.
TEST(WindowsFiles, AnInterruptLeavesNoHalfWrittenFile) {
  VirtualMachine vm;
  auto file = testing::half_written_store(vm);
  ASSERT_TRUE(file);
  remove_files_being_written();
  EXPECT_FALSE(file->close());
  file.reset();
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), "old store");
  EXPECT_EQ(names_in(vm.drive_path("")), std::set<std::string>{"PATH.CFG"});
}

// The batch file's folder is held from the start: it cannot be moved aside
// (and another put in its place) while the run lasts, and a link where the
// batch file goes is not followed.
TEST(WindowsFiles, TheBatchFolderIsHeldAndALinkThereIsNotFollowed) {
  VirtualMachine vm;
  const fs::path folder = vm.drive_path("runtime");
  fs::create_directory(folder);
  const fs::path batch = folder / "trelvane-1.bat";
  {
    HostDrive drive(vm.drive_path(""), vm.current_path(""), batch);
    EXPECT_FALSE(MoveFileW(folder.c_str(), vm.drive_path("moved").c_str())) << "the folder is held";
    EXPECT_EQ(write_file(drive, "\\do.bat", FileMode::Handover, "@PATH=C:\\NEW").problem, FileProblem::None);
    EXPECT_EQ(vm.read_drive_file("runtime/trelvane-1.bat"), "@PATH=C:\\NEW");
  }
  EXPECT_TRUE(MoveFileW(folder.c_str(), vm.drive_path("moved").c_str())) << "and let go with the drive";
  fs::create_directory(folder);
  vm.write_drive_file("victim.txt", "the user's own");
  if (!CreateSymbolicLinkW(batch.c_str(), vm.drive_path("victim.txt").c_str(), 0))
    GTEST_SKIP() << "no symbolic links here";
  HostDrive drive(vm.drive_path(""), vm.current_path(""), batch);
  // Windows refuses it as a reparse point; wine does not show its links as
  // such, and the move then replaces the link itself. Either way the file
  // it leads to is left alone.
  const FileProblem problem = write_file(drive, "\\do.bat", FileMode::Handover, "@PATH=C:\\NEW").problem;
  EXPECT_TRUE(problem == FileProblem::NotRegular || problem == FileProblem::None);
  EXPECT_EQ(vm.read_drive_file("victim.txt"), "the user's own");
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

// A new file that a run ended from outside left beside its target goes at
// the next write of the target; one that a live run still writes stays.
TEST(WindowsFiles, TheNextWriteRemovesWhatAKilledRunLeftBesideTheTarget) {
  VirtualMachine vm;
  vm.write_drive_file("PATH.CFG", "stored");
  vm.write_drive_file(".PATH.CFG.0badf00d", "left");
  vm.write_drive_file(".PATH.CFG.0000beef", "being written");
  const HANDLE writing = CreateFileW(vm.drive_path(".PATH.CFG.0000beef").c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writing, INVALID_HANDLE_VALUE);
  EXPECT_EQ(write_file(vm.dos.drive, "\\PATH.CFG", FileMode::Write, "new").problem, FileProblem::None);
  EXPECT_EQ(names_in(vm.drive_path("")), (std::set<std::string>{".PATH.CFG.0000beef", "PATH.CFG"}));
  CloseHandle(writing);
}

}  // namespace
}  // namespace tl
