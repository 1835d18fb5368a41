#include "driver/dispatch.h"

#include <gtest/gtest.h>

#include "case_names.h"
#include "run_program.h"

namespace tl {
namespace {

struct DispatchCase {
  const char* name;
  std::string argument;
  Command command;
  std::string upper_cased;
};

class DispatchOrder : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchOrder, FirstMatchingTestWins) {
  std::string argument = GetParam().argument;
  EXPECT_EQ(recognise_command(argument), GetParam().command);
  EXPECT_EQ(argument, GetParam().upper_cased);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, DispatchOrder,
    ::testing::Values(
        // "?" wins over everything and is tested before the argument changes.
        DispatchCase{"QuestionMark", "?", Command::Usage, "?"},
        DispatchCase{"SlashQuestionMark", "/?", Command::Usage, "/?"},
        DispatchCase{"PathWithAQuestionMark", "c:\\dos?", Command::Usage, "c:\\dos?"},
        DispatchCase{"InfoWithAQuestionMark", "/info?", Command::Usage, "/info?"},
        // Options in any case, found anywhere in the argument.
        DispatchCase{"InfoInLowerCase", "/info", Command::InfoPages, "/INFO"},
        DispatchCase{"InfoInsideAWord", "x/Info", Command::InfoPages, "X/INFO"},
        DispatchCase{"SizeAlthoughItHoldsS", "/size", Command::SizeReport, "/SIZE"},
        DispatchCase{"QuickEdit", "/q", Command::QuickEdit, "/Q"},
        DispatchCase{"ShowPath", "/s", Command::ShowPath, "/S"},
        DispatchCase{"ShowPathBeforeTheEditor", "/E/S", Command::ShowPath, "/E/S"},
        // A path holding an option runs the option.
        DispatchCase{"PathHoldingShowPath", "c:\\dos;/s", Command::ShowPath, "C:\\DOS;/S"},
        DispatchCase{"PathWithASemicolon", "c:\\dos;c:\\bin", Command::SetNewPath, "C:\\DOS;C:\\BIN"},
        DispatchCase{"PathWithABackslash", "C:\\UTILS", Command::SetNewPath, "C:\\UTILS"},
        DispatchCase{"SemicolonAlone", ";", Command::SetNewPath, ";"},
        // An option written together with a directory is a new path.
        DispatchCase{"AppendWrittenWithItsDirectory", "/ac:\\bin", Command::SetNewPath, "/AC:\\BIN"},
        DispatchCase{"EditorWithASemicolon", "/E;", Command::SetNewPath, "/E;"},
        DispatchCase{"Append", "/a", Command::AppendDirectory, "/A"},
        DispatchCase{"Delete", "/d", Command::DeleteDirectory, "/D"},
        DispatchCase{"AppendBeforeDelete", "/A/D", Command::AppendDirectory, "/A/D"},
        DispatchCase{"MenuEditor", "/e", Command::MenuEditor, "/E"},
        DispatchCase{"WordWithoutAnOption", "UTILS", Command::PathMenu, "UTILS"},
        DispatchCase{"UnknownOption", "/X", Command::PathMenu, "/X"},
        DispatchCase{"NoArgument", "", Command::PathMenu, ""}),
    testing::case_name);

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
    EXPECT_NE(vm.standard_error.find("80 columns and 25 rows"), std::string::npos);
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
