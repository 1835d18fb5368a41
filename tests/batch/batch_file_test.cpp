#include "batch/batch_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/case_names.h"
#include "support/run_program.h"

namespace tl {
namespace {

struct BatchCase {
  const char* name;
  std::string path;
  std::string bytes;
};

class PathBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(PathBatch, HoldsThePathExactlyWithNoLineEnd) {
  VirtualMachine vm;
  vm.console.set_text_colour(0x1E);
  vm.screen.put(5, 5, 'x', 0x4F);
  const int code = vm.run([&](Machine& machine) { write_path_batch(machine, GetParam().path); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), GetParam().bytes);
  EXPECT_EQ(vm.screen.character(5, 5), ' ') << "end_run clears the screen";
  EXPECT_EQ(vm.screen.cursor_row(), 0);
  EXPECT_EQ(vm.screen.cursor_column(), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathBatch,
                         ::testing::Values(BatchCase{"TwoDirectories", "C:\\DOS;C:\\BIN", "@PATH=C:\\DOS;C:\\BIN"},
                                           BatchCase{"Empty", "", "@PATH="},
                                           BatchCase{"LowerCaseKept", "c:\\lower case", "@PATH=c:\\lower case"},
                                           BatchCase{"HundredAndFiftyBlanks", std::string(150, ' '),
                                                     "@PATH=" + std::string(150, ' ')},
                                           BatchCase{"BytesAbove0x7F", "C:\\\x82\xFF", "@PATH=C:\\\x82\xFF"}),
                         testing::case_name);

// Console output is not drawing: a run that only wrote text leaves it, and
// the cursor, where they were.
TEST(PathBatch, ScreenTheRunDidNotDrawOnIsLeftAsItWas) {
  VirtualMachine vm;
  vm.screen.set_cursor(3, 0);
  vm.console.write("earlier");
  const int code = vm.run([&](Machine& machine) { write_path_batch(machine, "/usr/bin"); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vm.screen.text(3, 0, 7), "earlier");
  EXPECT_EQ(vm.screen.cursor_row(), 3);
  EXPECT_EQ(vm.screen.cursor_column(), 7);
}

TEST(ExitBatch, ReplacesWhatAnEarlierRunLeft) {
  VirtualMachine vm;
  vm.write_drive_file("do.bat", "@PATH=C:\\DOS;C:\\BIN and more than five bytes");
  vm.run([](Machine& machine) { write_exit_batch(machine); });
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
}

TEST(ExitBatch, FindsAnExistingFileWhateverItsCase) {
  VirtualMachine vm;
  vm.write_drive_file("DO.BAT", "@PATH=C:\\OLD");
  vm.run([](Machine& machine) { write_exit_batch(machine); });
  EXPECT_EQ(vm.read_drive_file("DO.BAT"), "@exit");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(vm.drive_path(""))) ++files;
  EXPECT_EQ(files, 1) << "no second file beside it";
}

// A run that changes nothing writes nothing: a do.bat that holds exactly
// "@exit" is left as it is (the same file), anything else is replaced.
TEST(ExitBatch, IsWrittenOnlyWhereTheFileDoesNotHoldItAlready) {
  struct Case {
    const char* before;
    bool same_file;
  } cases[] = {{"@exit", true}, {"@exit ", false}, {"@exi", false}, {"@EXIT", false}, {"@PATH=C:\\DOS", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    VirtualMachine vm;
    vm.write_drive_file("do.bat", c.before);
    // A day ago: a file written by the reset is newer.
    const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(vm.drive_path("do.bat"), long_ago);
    vm.run([](Machine& machine) { write_exit_batch(machine); });
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
    const auto written = std::filesystem::last_write_time(vm.drive_path("do.bat"));
    EXPECT_EQ(written < long_ago + std::chrono::hours(1), c.same_file);
  }
  // Where it cannot be written, the reset ends the run as a new PATH would.
  VirtualMachine vm;
  vm.dos.drive = HostDrive(vm.drive_path("no-such-directory"), vm.current_path(""));
  EXPECT_EQ(vm.run([](Machine& machine) { write_exit_batch(machine); }), 2);
  EXPECT_NE(vm.standard_error.find("do.bat"), std::string::npos);
}

TEST(PathBatch, UnwritableFileEndsWithExitCode2AndNoClear) {
  VirtualMachine vm;
  vm.dos.drive = HostDrive(vm.drive_path("no-such-directory"), vm.current_path(""));
  vm.screen.put(3, 3, 'k', 0x1F);
  const int code = vm.run([](Machine& machine) { write_path_batch(machine, "C:\\DOS"); });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(vm.screen.character(3, 3), 'k');
  EXPECT_NE(vm.standard_error.find("do.bat"), std::string::npos);
}

}  // namespace
}  // namespace tl
