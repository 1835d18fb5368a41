#include "host/shared/full_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

struct ScreenCase {
  const char* name;
  HostScreen screen;
  std::string message;  // empty: the screen will do
};

class HostScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(HostScreens, PassOrEndTheProgramWithExitCode2AndTheirMessage) {
  VirtualMachine vm;
  const int code = vm.run([&](Machine& machine) {
    require_full_host_screen(machine.dos(), GetParam().screen);
    machine.dos().exit(0);
  });
  EXPECT_EQ(code, GetParam().message.empty() ? 0 : 2);
  EXPECT_EQ(vm.standard_error, GetParam().message);
}

const std::string too_small = " of at least 80 columns and 25 rows; this one has ";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostScreens,
    ::testing::Values(
        ScreenCase{"Exactly80By25", {"terminal", "terminal", true, 25, 80}, ""},
        ScreenCase{"Larger", {"terminal", "terminal", true, 50, 132}, ""},
        ScreenCase{"SizeUnknown", {"terminal", "terminal", true, 0, 0}, ""},
        ScreenCase{"None", {"console", "console window", false, 0, 0},
                   "tl: this screen needs a console of at least 80 columns and 25 rows, and there is none"},
        ScreenCase{"OneColumnShort", {"console", "console window", true, 25, 79},
                   "tl: this screen needs a console window" + too_small + "79 columns and 25 rows"},
        ScreenCase{"OneRowShort", {"terminal", "terminal", true, 24, 80},
                   "tl: this screen needs a terminal" + too_small + "80 columns and 24 rows"},
        ScreenCase{"RowsUnknownColumnsShort", {"terminal", "terminal", true, 0, 40},
                   "tl: this screen needs a terminal" + too_small + "40 columns and 0 rows"}),
    testing::case_name);

}  // namespace
}  // namespace tl
