#include "driver/path_commands.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/case_names.h"
#include "support/run_program.h"

namespace tl {
namespace {

// Which host's rule for names: DOS's and Windows's ignore letter case,
// POSIX's tell cases apart.
enum class Names { CaseBlind, Exact };

struct PathCommandCase {
  const char* name;
  Names names;
  std::optional<std::string> current_path;
  std::string option;
  std::string directory;
  std::string written;
};

class PathCommand : public ::testing::TestWithParam<PathCommandCase> {};

TEST_P(PathCommand, WritesTheNewPath) {
  const PathCommandCase& c = GetParam();
  VirtualMachine vm;
  vm.dos.names_ignore_case = c.names == Names::CaseBlind;
  if (c.current_path) vm.dos.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=" + *c.current_path};
  EXPECT_EQ(testing::run_tl(vm, {c.option, c.directory}), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + c.written);
}

INSTANTIATE_TEST_SUITE_P(
    AppendAndDelete, PathCommand,
    ::testing::Values(
        PathCommandCase{"AppendAddsASemicolonAndTheDirectory", Names::CaseBlind, "C:\\DOS;C:\\BIN", "/A", "c:\\util",
                        "C:\\DOS;C:\\BIN;c:\\util"},
        PathCommandCase{"AppendAfterASemicolonAddsAnother", Names::CaseBlind, "C:\\DOS;", "/A", "C:\\UTIL",
                        "C:\\DOS;;C:\\UTIL"},
        PathCommandCase{"AppendWithoutAPath", Names::CaseBlind, std::nullopt, "/A", "C:\\UTIL", ";C:\\UTIL"},
        PathCommandCase{"AppendADirectoryAlreadyThere", Names::CaseBlind, "C:\\DOS", "/A", "C:\\DOS",
                        "C:\\DOS;C:\\DOS"},
        PathCommandCase{"DeleteFromTheMiddle", Names::CaseBlind, "C:\\DOS;C:\\BIN;C:\\UTIL", "/D", "C:\\BIN",
                        "C:\\DOS;C:\\UTIL;"},
        PathCommandCase{"DeleteIgnoresLetterCase", Names::CaseBlind, "C:\\DOS;C:\\BIN;C:\\UTIL", "/D", "c:\\bin",
                        "C:\\DOS;C:\\UTIL;"},
        PathCommandCase{"DeleteTheLastEntry", Names::CaseBlind, "C:\\DOS;C:\\BIN", "/D", "C:\\BIN", "C:\\DOS;"},
        PathCommandCase{"DeleteTheOnlyEntry", Names::CaseBlind, "C:\\BIN", "/D", "C:\\BIN", ""},
        PathCommandCase{"DeleteADirectoryNotThere", Names::CaseBlind, "C:\\DOS", "/D", "C:\\BIN", "C:\\DOS;"},
        PathCommandCase{"DeleteOnlyTheFirstPlace", Names::CaseBlind, "C:\\BIN;C:\\DOS;C:\\BIN", "/D", "C:\\BIN",
                        "C:\\DOS;C:\\BIN;"},
        PathCommandCase{"DeleteNeedsTheSemicolonAfterIt", Names::CaseBlind, "C:\\BINX;C:\\BIN", "/D", "C:\\BIN",
                        "C:\\BINX;"},
        // A match begins an entry: the tail of a longer one is not the directory.
        PathCommandCase{"DeleteLeavesTheTailOfAnEntry", Names::CaseBlind, "C:\\TOOLS\\BIN;C:\\BIN", "/D", "BIN",
                        "C:\\TOOLS\\BIN;C:\\BIN;"},
        PathCommandCase{"DeleteARelativeFirstEntry", Names::CaseBlind, "BIN;C:\\TOOLS\\BIN", "/D", "bin",
                        "C:\\TOOLS\\BIN;"},
        PathCommandCase{"DeleteAfterAnEmptyEntry", Names::CaseBlind, ";C:\\BIN", "/D", "C:\\BIN", ";"},
        // POSIX entries all begin with "/", and their letters are exact.
        PathCommandCase{"ExactDeleteTheLastEntryOnly", Names::Exact, "/h/.local/bin;/usr/local/bin;/usr/bin;/bin", "/D",
                        "/bin", "/h/.local/bin;/usr/local/bin;/usr/bin;"},
        PathCommandCase{"ExactDeleteFromTheMiddle", Names::Exact, "/usr/local/bin;/usr/bin;/bin", "/D", "/usr/bin",
                        "/usr/local/bin;/bin;"},
        PathCommandCase{"ExactDeleteFindsNoOtherCase", Names::Exact, "/usr/bin;/bin", "/D", "/BIN", "/usr/bin;/bin;"},
        PathCommandCase{"ExactDeleteSkipsAnotherCase", Names::Exact, "/USR/BIN;/usr/bin", "/D", "/usr/bin",
                        "/USR/BIN;"},
        PathCommandCase{"ExactAppendKeepsTheCase", Names::Exact, "/usr/bin", "/a", "/opt/Tools", "/usr/bin;/opt/Tools"},
        // The option in lower case; the directory keeps its case.
        PathCommandCase{"AppendInLowerCase", Names::CaseBlind, "C:\\DOS", "/a", "d:\\Mixed", "C:\\DOS;d:\\Mixed"},
        // Only letters fold: a byte above 0x7F matches only itself.
        PathCommandCase{"DeleteFoldsOnlyLetters", Names::CaseBlind, "C:\\\x82;C:\\\xA2", "/D", "c:\\\xA2",
                        "C:\\\x82;"}),
    testing::case_name);

TEST(PathCommand, PathLongerThanAnyDosBufferIsKeptWhole) {
  VirtualMachine vm;
  const std::string long_path = std::string(600, 'P');
  vm.dos.environment = {"PATH=" + long_path};
  EXPECT_EQ(testing::run_tl(vm, {"/A", "C:\\UTIL"}), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + long_path + ";C:\\UTIL");
}

TEST(PathCommand, PathVariableNameIsCaseSensitive) {
  VirtualMachine vm;
  vm.dos.environment = {"Path=C:\\WRONG", "PATHX=C:\\WRONG"};
  EXPECT_EQ(testing::run_tl(vm, {"/A", "C:\\UTIL"}), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=;C:\\UTIL");
}

TEST(PathCommand, MissingDirectoryArgumentChangesNothing) {
  for (const std::string option : {"/A", "/D", "/d"}) {
    for (const bool empty_word : {false, true}) {
      SCOPED_TRACE(option + (empty_word ? " with an empty word" : ""));
      VirtualMachine vm;
      vm.dos.environment = {"PATH=C:\\DOS;C:\\BIN"};
      std::vector<std::string> words = {option};
      if (empty_word) words.emplace_back("");
      EXPECT_EQ(testing::run_tl(vm, words), 1);
      EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
      EXPECT_NE(vm.standard_error.find("needs a directory argument"), std::string::npos);
      EXPECT_EQ(vm.standard_error.find('\n'), std::string::npos) << "one line";
    }
  }
}

TEST(ShowPath, TitleAndLabelOnTheConsoleValueOnStandardOutput) {
  VirtualMachine vm;
  vm.dos.environment = {"PATH=C:\\DOS;C:\\BIN"};
  vm.screen.set_cursor(4, 0);
  EXPECT_EQ(testing::run_tl(vm, {"/s"}), 1);
  EXPECT_EQ(vm.console.standard_output, "C:\\DOS;C:\\BIN\n");
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  // "\n\r Trelvane 2.3\n\r" then "\n\r  PATH = ".
  EXPECT_EQ(vm.screen.text(5, 0, 13), " Trelvane 2.3");
  EXPECT_EQ(vm.screen.attr(5, 1), 0x0E);
  EXPECT_EQ(vm.screen.text(7, 0, 9), "  PATH = ");
  EXPECT_EQ(vm.screen.attr(7, 2), 0x0C);
  EXPECT_EQ(vm.screen.cursor_row(), 7);
  EXPECT_EQ(vm.screen.cursor_column(), 9) << "the value follows the label on the same line";
}

TEST(ShowPath, MissingPathShowsAnEmptyValue) {
  VirtualMachine vm;
  EXPECT_EQ(testing::run_tl(vm, {"/S"}), 1);
  EXPECT_EQ(vm.console.standard_output, "\n");
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
}

}  // namespace
}  // namespace tl
