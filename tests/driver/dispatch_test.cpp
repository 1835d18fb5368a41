#include "driver/dispatch.h"

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/run_program.h"

namespace tl {
namespace {

struct DispatchCase {
  const char* name;
  std::string argument;
  Command command;
};

class DispatchOrder : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchOrder, FirstMatchingTestWins) { EXPECT_EQ(recognise_command(GetParam().argument), GetParam().command); }

INSTANTIATE_TEST_SUITE_P(
    Arguments, DispatchOrder,
    ::testing::Values(
        // "?" wins over everything and is tested before the argument changes.
        DispatchCase{"QuestionMark", "?", Command::Usage}, DispatchCase{"SlashQuestionMark", "/?", Command::Usage},
        DispatchCase{"PathWithAQuestionMark", "c:\\dos?", Command::Usage},
        DispatchCase{"InfoWithAQuestionMark", "/info?", Command::Usage},
        // Options in any case, found anywhere in the argument.
        DispatchCase{"InfoInLowerCase", "/info", Command::InfoPages},
        DispatchCase{"InfoInsideAWord", "x/Info", Command::InfoPages},
        DispatchCase{"SizeAlthoughItHoldsS", "/size", Command::SizeReport},
        DispatchCase{"QuickEdit", "/q", Command::QuickEdit}, DispatchCase{"ShowPath", "/s", Command::ShowPath},
        DispatchCase{"ShowPathBeforeTheEditor", "/E/S", Command::ShowPath},
        // A path holding an option runs the option.
        DispatchCase{"PathHoldingShowPath", "c:\\dos;/s", Command::ShowPath},
        DispatchCase{"PathWithASemicolon", "c:\\dos;c:\\bin", Command::SetNewPath},
        DispatchCase{"PathWithABackslash", "C:\\UTILS", Command::SetNewPath},
        DispatchCase{"SemicolonAlone", ";", Command::SetNewPath},
        // An option written together with a directory is a new path.
        DispatchCase{"AppendWrittenWithItsDirectory", "/ac:\\bin", Command::SetNewPath},
        DispatchCase{"EditorWithASemicolon", "/E;", Command::SetNewPath},
        DispatchCase{"Append", "/a", Command::AppendDirectory}, DispatchCase{"Delete", "/d", Command::DeleteDirectory},
        DispatchCase{"AppendBeforeDelete", "/A/D", Command::AppendDirectory},
        DispatchCase{"MenuEditor", "/e", Command::MenuEditor},
        DispatchCase{"WordWithoutAnOption", "UTILS", Command::PathMenu},
        DispatchCase{"UnknownOption", "/X", Command::PathMenu}, DispatchCase{"NoArgument", "", Command::PathMenu}),
    testing::case_name);

// Where the slash separates directories, an argument is read for options
// only when it is nothing but option words; any other with ";" or "/" is a
// path. Where the backslash does, the DOS order above holds.
struct SeparatorCase {
  const char* name;
  DirectorySeparator separator;
  std::string argument;
  Command command;
};

class DispatchBySeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(DispatchBySeparator, OnlyOptionWordsAreReadAsOptions) {
  EXPECT_EQ(recognise_command(GetParam().argument, GetParam().separator), GetParam().command);
}

constexpr DirectorySeparator slash = DirectorySeparator::Slash;
constexpr DirectorySeparator backslash = DirectorySeparator::Backslash;

INSTANTIATE_TEST_SUITE_P(
    Arguments, DispatchBySeparator,
    ::testing::Values(
        // Paths that hold an option's letters, or "?", are paths.
        SeparatorCase{"PathsHoldingShowPath", slash, "/usr/sbin;/usr/bin;/bin", Command::SetNewPath},
        SeparatorCase{"PathBeforeTheOldPath", slash, "/home/sam/bin;%PATH%", Command::SetNewPath},
        SeparatorCase{"OneDirectoryHoldingShowPath", slash, "/usr/sbin", Command::SetNewPath},
        SeparatorCase{"OneDirectoryHoldingQuickEdit", slash, "/opt/qt/bin", Command::SetNewPath},
        SeparatorCase{"DirectoryHoldingInfo", slash, "/srv/info", Command::SetNewPath},
        SeparatorCase{"PathHoldingAQuestionMark", slash, "/tmp/what?", Command::SetNewPath},
        SeparatorCase{"UnknownOptionIsADirectory", slash, "/X", Command::SetNewPath},
        SeparatorCase{"OptionLettersThenMore", slash, "/sbin", Command::SetNewPath},
        SeparatorCase{"OptionWrittenWithItsDirectory", slash, "/a/opt/bin", Command::SetNewPath},
        SeparatorCase{"RelativePaths", slash, "bin;lib", Command::SetNewPath},
        SeparatorCase{"TrailingSlash", slash, "/S/", Command::SetNewPath},
        // Option words alone, in any case, keep DOS's order among them.
        SeparatorCase{"ShowPath", slash, "/s", Command::ShowPath},
        SeparatorCase{"ShowPathBeforeTheEditor", slash, "/E/S", Command::ShowPath},
        SeparatorCase{"SizeAlthoughItHoldsS", slash, "/Size", Command::SizeReport},
        SeparatorCase{"Info", slash, "/info", Command::InfoPages},
        SeparatorCase{"QuickEdit", slash, "/Q", Command::QuickEdit},
        SeparatorCase{"Append", slash, "/a", Command::AppendDirectory},
        SeparatorCase{"Delete", slash, "/D", Command::DeleteDirectory},
        SeparatorCase{"MenuEditor", slash, "/e", Command::MenuEditor},
        SeparatorCase{"SlashQuestionMark", slash, "/?", Command::Usage},
        SeparatorCase{"QuestionMark", slash, "?", Command::Usage},
        SeparatorCase{"OptionAndQuestionMark", slash, "/s?", Command::Usage},
        // Arguments without ";" or "/" are read as DOS read them.
        SeparatorCase{"WordWithAQuestionMark", slash, "utils?", Command::Usage},
        SeparatorCase{"BackslashStillMakesAPath", slash, "C:\\UTILS", Command::SetNewPath},
        SeparatorCase{"WordWithoutAnOption", slash, "UTILS", Command::PathMenu},
        SeparatorCase{"NoArgument", slash, "", Command::PathMenu},
        // Where the backslash separates directories, the options are found
        // anywhere, as on DOS.
        SeparatorCase{"DosFindsShowPathInAPath", backslash, "/usr/sbin;/usr/bin", Command::ShowPath},
        SeparatorCase{"DosTakesAnUnknownOptionForNothing", backslash, "/X", Command::PathMenu},
        SeparatorCase{"DosFindsTheQuestionMarkAnywhere", backslash, "c:\\dos?", Command::Usage}),
    testing::case_name);

TEST(DispatchBySeparator, APathHoldingAnOptionIsWrittenAsTyped) {
  for (const std::string path : {"/usr/sbin;/usr/bin;/bin", "/usr/sbin", "/home/sam/bin;%PATH%"}) {
    SCOPED_TRACE(path);
    VirtualMachine vm;
    vm.dos.names_ignore_case = false;
    EXPECT_EQ(vm.run([&](Machine& machine) { run_trelvane(machine, {path}, slash); }), 0);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + path);
  }
}

// DOS wrote the new path in upper case, which its case-blind file names
// allowed; a host whose names tell cases apart keeps the letters as typed.
struct NewPathCase {
  const char* name;
  bool names_ignore_case;
  std::string argument;
  std::string written;
};

class NewPath : public ::testing::TestWithParam<NewPathCase> {};

TEST_P(NewPath, IsWrittenInTheCaseTheHostsNamesNeed) {
  VirtualMachine vm;
  vm.dos.names_ignore_case = GetParam().names_ignore_case;
  EXPECT_EQ(testing::run_tl(vm, {GetParam().argument}), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=" + GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    BothRules, NewPath,
    ::testing::Values(NewPathCase{"CaseBlindNamesInUpperCase", true, "c:\\dos;c:\\Bin", "C:\\DOS;C:\\BIN"},
                      NewPathCase{"CaseBlindNamesOptionInsidePath", true, "/ac:\\bin", "/AC:\\BIN"},
                      NewPathCase{"ExactNamesAsTyped", false, "/usr/bin;/bin", "/usr/bin;/bin"},
                      NewPathCase{"ExactNamesMixedCase", false, "/opt/Tools/bin;/usr/BIN", "/opt/Tools/bin;/usr/BIN"},
                      NewPathCase{"ExactNamesOptionInsidePath", false, "/ac:\\bin", "/ac:\\bin"}),
    testing::case_name);

TEST(NewPath, OptionsAreRecognisedInAnyCaseWhereNamesAreExact) {
  VirtualMachine vm;
  vm.dos.names_ignore_case = false;
  vm.dos.environment = {"PATH=/usr/bin"};
  EXPECT_EQ(testing::run_tl(vm, {"/a", "/opt/Bin"}), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=/usr/bin;/opt/Bin");
  EXPECT_EQ(testing::run_tl(vm, {"/s"}), 1);
}

TEST(StartUp, EveryRunResetsTheBatchFileFirst) {
  VirtualMachine vm;
  vm.write_drive_file("do.bat", "@PATH=C:\\OLD");
  EXPECT_EQ(testing::run_tl(vm, {"/?"}), 1);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
}

TEST(StartUp, BatchFileThatCannotBeWrittenEndsWithExitCode2) {
  VirtualMachine vm;
  vm.dos.drive = HostDrive(vm.drive_path("missing-directory"), vm.current_path(""));
  EXPECT_EQ(testing::run_tl(vm, {"/S"}), 2);
  EXPECT_NE(vm.standard_error.find("cannot write the batch file"), std::string::npos);
  EXPECT_NE(vm.standard_error.find("missing-directory"), std::string::npos);
  EXPECT_EQ(vm.console.standard_output, "") << "the command never ran";
}

TEST(StartUp, ScreensNeedTheFullScreen) {
  for (const std::string argument : {"/INFO", "/SIZE", "/Q", "/E", "", "UTILS"}) {
    SCOPED_TRACE(argument);
    VirtualMachine vm;
    vm.dos.full_screen = false;
    EXPECT_EQ(testing::run_tl(vm, {argument}), 2);
    EXPECT_NE(vm.standard_error.find("80 columns and 24 rows"), std::string::npos);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  }
}

TEST(StartUp, CommandLineCommandsNeedNoScreen) {
  VirtualMachine vm;
  vm.dos.full_screen = false;
  vm.dos.environment = {"PATH=C:\\DOS"};
  EXPECT_EQ(testing::run_tl(vm, {"/A", "C:\\BIN"}), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@PATH=C:\\DOS;C:\\BIN");
}

}  // namespace
}  // namespace tl
