#include "driver/host_arguments.h"

#include <gtest/gtest.h>

#include "driver/usage_screen.h"
#include "support/case_names.h"
#include "support/run_program.h"

namespace tl {
namespace {

struct HostWordsCase {
  const char* name;
  std::vector<std::string> host_words;
  bool help;
  bool version;
  std::string unknown_option;
  bool undo = false;
};

class HostWords : public ::testing::TestWithParam<HostWordsCase> {};

TEST_P(HostWords, AreTheHostsOwnOptionsOrTheDosCommandLine) {
  const HostCommandLine command_line = read_host_command_line(GetParam().host_words);
  EXPECT_EQ(command_line.words, GetParam().host_words);
  EXPECT_EQ(command_line.help, GetParam().help);
  EXPECT_EQ(command_line.version, GetParam().version);
  EXPECT_EQ(command_line.unknown_option, GetParam().unknown_option);
  EXPECT_EQ(command_line.undo, GetParam().undo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostWords,
    ::testing::Values(HostWordsCase{"Help", {"--help"}, true, false, ""},
                      HostWordsCase{"ShortHelp", {"-h"}, true, false, ""},
                      HostWordsCase{"HelpWithMoreWords", {"--help", "/A"}, true, false, ""},
                      HostWordsCase{"Version", {"--version"}, false, true, ""},
                      HostWordsCase{"VersionWithMoreWords", {"--version", "/S"}, false, true, ""},
                      // Only the whole command argument, in exactly these letters; any
                      // other that begins with "-" is an option the program does not have.
                      HostWordsCase{"HelpInCapitals", {"--HELP"}, false, false, "--HELP"},
                      HostWordsCase{"ShortHelpInCapitals", {"-H"}, false, false, "-H"},
                      HostWordsCase{"LongerWord", {"--helpful"}, false, false, "--helpful"},
                      HostWordsCase{"ShortOption", {"-V"}, false, false, "-V"},
                      HostWordsCase{"ShortOptionBeforeADirectory", {"-a", "/x"}, false, false, "-a"},
                      HostWordsCase{"DashAlone", {"-"}, false, false, "-"},
                      // The directory argument is never looked at.
                      HostWordsCase{"HelpAsTheDirectory", {"/A", "--help"}, false, false, ""},
                      HostWordsCase{"VersionAsTheDirectory", {"/D", "--version"}, false, false, ""},
                      HostWordsCase{"DashAsTheDirectory", {"/A", "-x"}, false, false, ""},
                      HostWordsCase{"DosOption", {"/S"}, false, false, ""},
                      HostWordsCase{"DashInsideAPath", {"/opt/a-b/bin"}, false, false, ""},
                      HostWordsCase{"NoWords", {}, false, false, ""},
                      HostWordsCase{"Undo", {"--undo"}, false, false, "", true},
                      HostWordsCase{"UndoInCapitals", {"--UNDO"}, false, false, "--UNDO"},
                      HostWordsCase{"UndoAsTheDirectory", {"/A", "--undo"}, false, false, ""}),
    testing::case_name);

TEST(HostWords, CarryTheHostsSeparatorToTheDispatch) {
  EXPECT_EQ(read_host_command_line({"/usr/sbin"}, DirectorySeparator::Slash).separator, DirectorySeparator::Slash);
  EXPECT_EQ(read_host_command_line({"/usr/sbin"}).separator, DirectorySeparator::Backslash);
}

int run_on_host(VirtualMachine& vm, const std::vector<std::string>& host_words,
                DirectorySeparator separator = DirectorySeparator::Slash) {
  return vm.run(
      [&](Machine& machine) { run_trelvane_on_host(machine, read_host_command_line(host_words, separator)); });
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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the last line ends in a line feed";
  return lines;
}

TEST(HostOptions, HelpIsPlainTextOnStandardOutputWithExitCode0) {
  for (const std::string option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    VirtualMachine vm;
    vm.write_drive_file("do.bat", "@PATH=C:\\OLD");
    const std::string screen_before = screen_cells(vm);
    EXPECT_EQ(run_on_host(vm, {option}), 0);
    EXPECT_EQ(vm.console.standard_output, host_help_text(DirectorySeparator::Slash));
    EXPECT_EQ(screen_cells(vm), screen_before) << "no banner, nothing on the screen";
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  }
}

TEST(HostOptions, HelpNamesEveryCommandOnOneScreen) {
  for (const DirectorySeparator separator : {DirectorySeparator::Slash, DirectorySeparator::Backslash}) {
    const std::string text = host_help_text(separator);
    const std::vector<std::string> lines = lines_of(text);
    EXPECT_LE(lines.size(), 23u) << "a 24-row terminal shows it with the prompt after it";
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 79u) << line;
      for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
    }
    for (const char* command : {"PATH", "/A DIR", "/D DIR", "/Q", "/E", "/S ", "/SIZE", "/INFO", "/?", "--undo",
                                "--export", "--import FILE", "--use N", "--check [N]", "--version", "--help"})
      EXPECT_NE(text.find(std::string("  tl ") + command), std::string::npos) << command;
  }
  EXPECT_NE(host_help_text(DirectorySeparator::Slash).find("';' or '/'"), std::string::npos);
  EXPECT_NE(host_help_text(DirectorySeparator::Backslash).find("';' or '\\'"), std::string::npos);
}

TEST(HostOptions, AnUnknownOptionIsRefusedWithExitCode2AndRunsNothing) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{"-V"}, {"-a", "/x"}, {"--undo-all"}}) {
    SCOPED_TRACE(words.front());
    VirtualMachine vm;
    vm.write_drive_file("PATH.CFG", std::string(1600, ' '));
    vm.write_drive_file("do.bat", "@PATH=C:\\OLD");
    const std::string screen_before = screen_cells(vm);
    EXPECT_EQ(run_on_host(vm, words), 2);
    EXPECT_EQ(vm.standard_error, "tl: unknown option " + words.front() + " (tl --help lists the commands)");
    EXPECT_EQ(vm.console.standard_output, "");
    EXPECT_EQ(screen_cells(vm), screen_before) << "no path menu";
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=C:\\OLD") << "nothing ran";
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
