#include "driver/store_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "host/virtual/machine.h"
#include "support/menu_fixtures.h"

namespace tl {
namespace {

using testing::editor_store;
using testing::short_store;

int run_host_words(VirtualMachine& vm, const std::vector<std::string>& words) {
  const HostCommandLine command_line = read_host_command_line(words);
  return vm.run([&](Machine& machine) { run_trelvane_on_host(machine, command_line); });
}

// --use N is choosing entry N in the path menu: do.bat gets the same line,
// padding and all, for a store the editor wrote and one it did not.
TEST(StoreCommands, UseWritesWhatChoosingTheEntryInTheMenuWrites) {
  for (const std::string& store : {editor_store({"C:\\DOS", "C:\\UTIL;%PATH%"}), short_store({"C:\\DOS", "C:\\X"})}) {
    VirtualMachine menu;
    menu.write_drive_file("PATH.CFG", store);
    menu.press({key::Right, key::Enter});  // the next entry, however many a row holds
    ASSERT_EQ(menu.run([](Machine& machine) { run_trelvane(machine, {}); }), 0);

    VirtualMachine use;
    use.write_drive_file("PATH.CFG", store);
    EXPECT_EQ(run_host_words(use, {"--use", "2"}), 0);
    EXPECT_EQ(use.read_drive_file("do.bat"), menu.read_drive_file("do.bat"));
    EXPECT_FALSE(use.screen.drawn_on());
  }
}

TEST(StoreCommands, AWrongOrEmptyChoiceChangesNothing) {
  const struct {
    std::vector<std::string> words;
    bool store;
    int code;
    std::string said;
  } cases[] = {
      {{"--use", "2"}, true, 1, "tl: stored path 2 is empty; the PATH is unchanged"},
      {{"--use"}, true, 1, "tl: --use needs the number of a stored path, 1 to 20"},
      {{"--use", "21"}, true, 1, "tl: --use needs the number of a stored path, 1 to 20"},
      {{"--use", "0"}, true, 1, "tl: --use needs the number of a stored path, 1 to 20"},
      {{"--use", "+1"}, true, 1, "tl: --use needs the number of a stored path, 1 to 20"},
      {{"--check", "x"}, true, 1, "tl: --check needs the number of a stored path, 1 to 20"},
      {{"--import"}, true, 1, "tl: --import needs the file of the stored paths, or - for standard input"},
      {{"--use", "1"}, false, 1, "tl: there are no stored paths yet (@/PATH.CFG is not there); tl /E makes them"},
      {{"--export"}, false, 1, "tl: there are no stored paths yet (@/PATH.CFG is not there); tl /E makes them"},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    if (c.store) vm.write_drive_file("PATH.CFG", editor_store({"C:\\DOS", "   "}));
    EXPECT_EQ(run_host_words(vm, c.words), c.code) << c.said;
    std::string said = c.said;
    if (const auto at = said.find("@/PATH.CFG"); at != std::string::npos)
      said.replace(at, 10, vm.drive_path("PATH.CFG").string());
    EXPECT_EQ(vm.standard_error, said);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  }
}

// The text comes from standard input as well as from a file; a store not
// there yet is made.
TEST(StoreCommands, ImportFromStandardInputMakesTheStore) {
  VirtualMachine vm;
  vm.dos.standard_input = "C:\\DOS\r\n%HOME%\\BIN\r\n";
  EXPECT_EQ(run_host_words(vm, {"--import", "-"}), 0) << vm.standard_error;
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), editor_store({"C:\\DOS", "%HOME%\\BIN"}));
  EXPECT_EQ(run_host_words(vm, {"--export"}), 0);
  EXPECT_EQ(vm.console.standard_output, "C:\\DOS\n%HOME%\\BIN\n" + std::string(18, '\n'));
}

// --check N looks at the stored path as the command processor sets it.
TEST(StoreCommands, CheckOfAStoredPathSubstitutesItsVariablesFirst) {
  VirtualMachine vm;
  // The host's own rules, so that the drive's folder names an absolute entry.
  vm.dos.names_ignore_case = std::filesystem::path::preferred_separator == '\\';
  vm.dos.environment = {"PATH=" + vm.drive_path("").string(), "HOME=" + vm.drive_path("home").string()};
  std::filesystem::create_directory(vm.drive_path("home"));
  vm.write_drive_file("PATH.CFG", editor_store({"%HOME%;%PATH%;%HOME%/"}));
  EXPECT_EQ(run_host_words(vm, {"--check", "1"}), 1);
  EXPECT_EQ(vm.console.standard_output, "entry 3, " + vm.drive_path("home").string() + "/, repeats entry 1\n");
}

}  // namespace
}  // namespace tl
