#include "driver/host_arguments.h"

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/run_program.h"

namespace tl {
namespace {

struct HostWordsCase {
  const char* name;
  std::vector<std::string> host_words;
  std::vector<std::string> dos_words;
  bool version;
  bool undo = false;
};

class HostWords : public ::testing::TestWithParam<HostWordsCase> {};

TEST_P(HostWords, BecomeTheDosCommandLine) {
  const HostCommandLine command_line = read_host_command_line(GetParam().host_words);
  EXPECT_EQ(command_line.words, GetParam().dos_words);
  EXPECT_EQ(command_line.version, GetParam().version);
  EXPECT_EQ(command_line.undo, GetParam().undo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostWords,
    ::testing::Values(
        HostWordsCase{"Help", {"--help"}, {"/?"}, false}, HostWordsCase{"ShortHelp", {"-h"}, {"/?"}, false},
        HostWordsCase{"HelpWithMoreWords", {"--help", "/A"}, {"/?", "/A"}, false},
        HostWordsCase{"Version", {"--version"}, {"--version"}, true},
        HostWordsCase{"VersionWithMoreWords", {"--version", "/S"}, {"--version", "/S"}, true},
        // Only the whole command argument, in exactly these letters.
        HostWordsCase{"HelpInCapitals", {"--HELP"}, {"--HELP"}, false},
        HostWordsCase{"ShortHelpInCapitals", {"-H"}, {"-H"}, false},
        HostWordsCase{"LongerWord", {"--helpful"}, {"--helpful"}, false},
        HostWordsCase{"OtherOption", {"-x"}, {"-x"}, false},
        HostWordsCase{"HelpAsTheDirectory", {"/A", "--help"}, {"/A", "--help"}, false},
        HostWordsCase{"VersionAsTheDirectory", {"/D", "--version"}, {"/D", "--version"}, false},
        HostWordsCase{"DosOption", {"/S"}, {"/S"}, false}, HostWordsCase{"NoWords", {}, {}, false},
        HostWordsCase{"Undo", {"--undo"}, {"--undo"}, false, true},
        HostWordsCase{"UndoInCapitals", {"--UNDO"}, {"--UNDO"}, false, false},
        HostWordsCase{"UndoAsTheDirectory", {"/A", "--undo"}, {"/A", "--undo"}, false, false}),
    testing::case_name);

int run_on_host(VirtualMachine& vm, const std::vector<std::string>& host_words) {
  return vm.run([&](Machine& machine) { run_trelvane_on_host(machine, read_host_command_line(host_words)); });
}

// Every cell of the screen, its character and its attribute.
std::string screen_cells(const VirtualMachine& vm) {
  std::string cells;
  for (int row = 0; row < Screen::rows; ++row)
    for (int column = 0; column < Screen::columns; ++column) {
      cells += static_cast<char>(vm.screen.character(row, column));
      cells += static_cast<char>(vm.screen.attr(row, column));
    }
  return cells;
}

TEST(HostOptions, HelpIsExactlyTheUsageScreen) {
  VirtualMachine usage;
  ASSERT_EQ(testing::run_tl(usage, {"/?"}), 1);
  for (const std::string option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    VirtualMachine vm;
    vm.write_drive_file("do.bat", "@PATH=C:\\OLD");
    EXPECT_EQ(run_on_host(vm, {option}), 1);
    EXPECT_EQ(vm.console.standard_output, usage.console.standard_output);
    EXPECT_EQ(screen_cells(vm), screen_cells(usage)) << "the banner too";
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  }
}

TEST(HostOptions, VersionResetsTheBatchFileAndPrintsTheVersionLine) {
  VirtualMachine vm;
  vm.write_drive_file("do.bat", "@PATH=C:\\OLD");
  const std::string screen_before = screen_cells(vm);
  EXPECT_EQ(run_on_host(vm, {"--version"}), 0);
  EXPECT_EQ(vm.console.standard_output, "Trelvane 2.3\n");
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  EXPECT_EQ(screen_cells(vm), screen_before) << "nothing on the screen";
}

TEST(HostOptions, VersionWhereTheBatchFileCannotBeWrittenIsAFaultOfTheSurroundings) {
  VirtualMachine vm;
  vm.dos.drive = HostDrive(vm.drive_path("missing-directory"), vm.current_path(""));
  EXPECT_EQ(run_on_host(vm, {"--version"}), 2);
  EXPECT_NE(vm.standard_error.find("cannot write the batch file"), std::string::npos);
  EXPECT_EQ(vm.console.standard_output, "");
}

TEST(HostOptions, OtherWordsRunTheDosProgram) {
  VirtualMachine vm;
  vm.dos.environment = {"PATH=C:\\DOS"};
  EXPECT_EQ(run_on_host(vm, {"/A", "--version"}), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=C:\\DOS;--version");
}

}  // namespace
}  // namespace tl
