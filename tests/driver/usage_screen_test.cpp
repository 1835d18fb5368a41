#include "driver/usage_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/run_program.h"

namespace tl {
namespace {

TEST(UsageScreen, StandardOutputHoldsTheVersionLineAndTheElevenUsageLines) {
  VirtualMachine vm;
  EXPECT_EQ(testing::run_tl(vm, {"/?"}), 1);
  EXPECT_EQ(vm.console.standard_output,
            "\n    2.3"
            "\n\n\n            Usage:   TL [option/path] [path]         "
            "\n\n          TL             Pulls up a path menu          "
            "\n          TL /INFO       Advanced Path Info              "
            "\n          TL /SIZE       Show environment size and info  "
            "\n          TL /Q          Quick Edit the current PATH     "
            "\n          TL /E          Allows editing menu paths       "
            "\n          TL /A [dir]    Add a directory to path         "
            "\n          TL /D [dir]    Delete a directory from path    "
            "\n          TL /S          Shows current path              "
            "\n          TL [path]      Insert new path into environment"
            "\n          TL /?          Help screen                     \n");
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
}

TEST(UsageScreen, AnyArgumentWithAQuestionMarkShowsIt) {
  for (const std::string argument : {"?", "/?", "C:\\DOS?", "/INFO?", "/a?"}) {
    SCOPED_TRACE(argument);
    VirtualMachine vm;
    EXPECT_EQ(testing::run_tl(vm, {argument, "C:\\UTIL"}), 1);
    EXPECT_NE(vm.console.standard_output.find("Usage:"), std::string::npos);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  }
}

TEST(UsageScreen, BannerSpellsTheNameWithinItsRules) {
  const std::set<unsigned char> letters = {0xBA, 0xC4, 0xB6, 0xB7, 0xBD, 0xC7, 0xD0, 0xD2, 0xD3, 0xD6};
  const std::set<unsigned char> lower_extras = {0xB3, 0xC2, 0xCD, 0xD4};
  std::size_t lettering_start = 80;
  for (std::size_t i = 0; i < usage_banner.size(); ++i) {
    SCOPED_TRACE(i + 1);
    std::string_view text = usage_banner[i];
    const std::string_view start = i == 0 ? "\n\r\n\r" : "\n\r";
    ASSERT_EQ(text.substr(0, start.size()), start);
    text.remove_prefix(start.size());
    if (i == 6)
      EXPECT_EQ(text.find_first_not_of(' '), 11u) << "the rule under the name";
    else
      lettering_start = std::min(lettering_start, text.find_first_not_of(' '));
    EXPECT_LE(text.size(), 55u);
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte == ' ' || letters.count(byte) || (i >= 4 && lower_extras.count(byte))) << std::hex << int(byte);
    }
  }
  EXPECT_EQ(lettering_start, 3u) << "the lettering is indented three columns";
}

TEST(UsageScreen, BannerIsWrittenInTheDrawnColourAtTheCursor) {
  VirtualMachine vm;
  vm.dos.seconds = 0x00050001;  // seed 1
  vm.screen.set_cursor(2, 0);
  EXPECT_EQ(testing::run_tl(vm, {"/?"}), 1);
  const int colour = usage_colour(UsageRandom(1).draw());
  // Two line feeds first: an empty line, then the first row of the lettering.
  EXPECT_EQ(vm.screen.text(4, 0, 5), "   \xC4\xC4");
  EXPECT_EQ(vm.screen.attr(4, 3), console_attribute(0x07, colour));
  EXPECT_EQ(vm.screen.cursor_row(), 10) << "seven texts, the first with an empty line before it";
}

TEST(UsageColour, GeneratorAndFormula) {
  // seed 0: the first state is 1, whose bits 16-30 are 0.
  EXPECT_EQ(UsageRandom(0).draw(), 0);
  UsageRandom random(1);
  EXPECT_EQ(random.draw(), (22695478u >> 16) & 0x7FFF);
  EXPECT_EQ(random.draw(), static_cast<int>(((22695478u * 22695477u + 1u) >> 16) & 0x7FFF));

  struct Case {
    int draw;
    int colour;
  };
  for (const Case c : {Case{0, 0}, Case{2047, 0}, Case{2048, 1}, Case{4095, 1}, Case{4096, 2}, Case{30719, 14},
                       Case{30720, 15}, Case{32766, 15}, Case{32767, 16}}) {
    EXPECT_EQ(usage_colour(c.draw), c.colour) << c.draw;
  }
  // The colour setting keeps bits 0-3 and 7: 16 is black, like 0.
  EXPECT_EQ(console_attribute(0x07, 16), console_attribute(0x07, 0));
  EXPECT_EQ(console_attribute(0x17, 16), 0x10) << "the background stays";
}

TEST(UsageColour, RunsWithinOneSecondDrawTheSameColour) {
  auto banner_attr = [](std::uint32_t seconds) {
    VirtualMachine vm;
    vm.dos.seconds = seconds;
    testing::run_tl(vm, {"/?"});
    return vm.screen.attr(2, 3);
  };
  EXPECT_EQ(banner_attr(1000), banner_attr(1000));
  EXPECT_EQ(banner_attr(0x10000 + 1000), banner_attr(1000)) << "only the low 16 bits seed the generator";
}

}  // namespace
}  // namespace tl
