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

const std::string too_small = " of at least 80 columns and 24 rows; this one has ";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostScreens,
    ::testing::Values(ScreenCase{"Exactly80By25", {"terminal", "terminal", true, 25, 80}, ""},
                      ScreenCase{"Exactly80By24", {"terminal", "terminal", true, 24, 80}, ""},
                      ScreenCase{"Larger", {"terminal", "terminal", true, 50, 132}, ""},
                      ScreenCase{"SizeUnknown", {"terminal", "terminal", true, 0, 0}, ""},
                      ScreenCase{
                          "None",
                          {"console", "console window", false, 0, 0},
                          "tl: this screen needs a console of at least 80 columns and 24 rows, and there is none"},
                      ScreenCase{"OneColumnShort",
                                 {"console", "console window", true, 25, 79},
                                 "tl: this screen needs a console window" + too_small + "79 columns and 25 rows"},
                      ScreenCase{"OneRowShort",
                                 {"terminal", "terminal", true, 23, 80},
                                 "tl: this screen needs a terminal" + too_small + "80 columns and 23 rows"},
                      ScreenCase{"RowsUnknownColumnsShort",
                                 {"terminal", "terminal", true, 0, 40},
                                 "tl: this screen needs a terminal" + too_small + "40 columns and 0 rows"}),
    testing::case_name);

// Which rows a screen of 24 rows shows: rows 0 to 23 but while the cursor
// is shown on row 24.
TEST(HostScreenRows, TwentyFourRowsShowTheRowsOfTheCursor) {
  const struct {
    const char* name;
    int host_rows;
    int cursor_row;
    CursorShape shape;
    int first;
    int shown;
  } cases[] = {
      {"25 rows show all", 25, 24, CursorShape::Normal, 0, 25},
      {"more rows show all from the top", 50, 24, CursorShape::Normal, 0, 25},
      {"a size not known shows all", 0, 24, CursorShape::Normal, 0, 25},
      {"24 rows, the cursor above the last", 24, 23, CursorShape::Normal, 0, 24},
      {"24 rows, the cursor on the last", 24, 24, CursorShape::Block, 1, 24},
      {"24 rows, a hidden cursor on the last", 24, 24, CursorShape::Hidden, 0, 24},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.set_cursor(c.cursor_row, 5);
    screen.set_cursor_shape(c.shape);
    EXPECT_EQ(first_shown_row(screen, c.host_rows), c.first) << c.name;
    EXPECT_EQ(shown_rows(c.host_rows), c.shown) << c.name;
  }
}

TEST(HostScreenRows, TheLineOfATooSmallScreenFitsItsWidth) {
  EXPECT_EQ(too_small_line(20, 60), "Trelvane needs 80x24 (this is 60x20)");
  EXPECT_EQ(too_small_line(24, 10), "Trelvane n");
  EXPECT_FALSE(host_screen_fits(23, 80));
  EXPECT_FALSE(host_screen_fits(24, 79));
  EXPECT_TRUE(host_screen_fits(24, 80));
}

}  // namespace
}  // namespace tl
