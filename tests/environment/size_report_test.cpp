#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/dos_memory_image.h"
#include "driver/dispatch.h"
#include "host/virtual/machine.h"
#include "support/picture.h"

using namespace std::string_view_literals;
using tl::test::DosMemoryImage;
using tl::testing::repeated;

namespace {

constexpr std::uint16_t own_psp = 0x1000;
constexpr std::uint16_t command_processor = 0x0800;
constexpr std::uint16_t environment = 0x3000;

// The program, started from a primary command processor whose environment
// block at 3000 has `size` bytes with its pair of zero bytes ending at
// `used` (no pair when `used` equals `size`).
void place_environment(tl::VirtualMachine& vm, std::uint16_t size, std::uint16_t used) {
  vm.dos.psp_segment = own_psp;
  DosMemoryImage image(vm.dos.memory);
  image.psp(own_psp, command_processor)
      .psp(command_processor, command_processor, environment)
      .mcb(environment, static_cast<std::uint16_t>(size / 16))
      .filled(environment, size);
  if (used < size) image.bytes(environment, "\0\0"sv, static_cast<std::uint16_t>(used - 2));
}

int run_size_report(tl::VirtualMachine& vm, const char* argument = "/SIZE") {
  return vm.run([&](tl::Machine& m) { tl::run_trelvane(m, {argument}); });
}

std::string value_after_equals(const tl::VirtualMachine& vm, int row) {
  const std::string line = vm.screen.text(row, 10, 62);
  const std::string value = line.substr(line.find("= ") + 2);
  return value.substr(0, value.find_last_not_of(' ') + 1);
}

constexpr int bar_row = 12;
constexpr int bar_first = 16;
constexpr int bar_last = 65;

int filled_cells(const tl::VirtualMachine& vm) {
  int cells = 0;
  for (int column = bar_first; column <= bar_last; ++column)
    if (vm.screen.character(bar_row, column) == 0xDB) ++cells;
  return cells;
}

// The whole screen of one report: A=1 and B=22 in a block of 160 bytes.
TEST(SizeReport, DrawsEveryElementAndLeavesTheReportOnTheScreen) {
  tl::VirtualMachine vm;
  vm.dos.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\BIN"};
  place_environment(vm, 160, 160);
  DosMemoryImage(vm.dos.memory).bytes(environment, "A=1\0B=22\0\0"sv);

  EXPECT_EQ(run_size_report(vm, "/size"), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  EXPECT_EQ(vm.standard_error, "");
  EXPECT_EQ(vm.screen.cursor_row(), 23);
  EXPECT_EQ(vm.screen.cursor_column(), 1);

  // The window: a single red frame over 2,7 - 20,72, black inside.
  EXPECT_EQ(vm.screen.glyphs(2, 7, 66), "┌" + repeated("─", 64) + "┐");
  EXPECT_EQ(vm.screen.glyphs(20, 7, 66), "└" + repeated("─", 64) + "┘");
  EXPECT_EQ(vm.screen.picture(3, 7, 19, 7), std::vector<std::string>(17, "│"));
  EXPECT_EQ(vm.screen.picture(3, 72, 19, 72), std::vector<std::string>(17, "│"));
  for (const auto& [row, column] : {std::pair{2, 7}, {2, 72}, {20, 7}, {20, 72}, {11, 7}, {11, 72}, {20, 40}})
    EXPECT_EQ(vm.screen.attr(row, column), 0x04) << row << "," << column;
  EXPECT_EQ(vm.screen.attr(3, 8), 0x00);
  EXPECT_EQ(vm.screen.attr(19, 71), 0x00);

  struct Text {
    int row;
    int column;
    tl::TextAttr attr;
    std::string text;
  };
  const Text texts[] = {
      {4, 23, 0x0E, "Trelvane 2.3"},
      {6, 10, 0x02, "PATH = C:\\DOS;C:\\BIN"},
      {7, 10, 0x02, "Active environment begins = 3000:0 Hex"},
      {8, 10, 0x02, "Size of environment       = 160 bytes"},
      {9, 10, 0x02, "Used bytes                = 10"},
      {10, 10, 0x02, "Free bytes                = 150"},
      {13, 16, 0x03, "0                       50                       100"},
      {15, 10, 0x02, "Environment Used = 0.062500"},
      {17, 10, 0x0E, "\xDB"},
      {17, 13, 0x01, "="},
      {17, 16, 0x05, "Used"},
      {18, 10, 0x01, "\xB1"},
      {18, 13, 0x01, "="},
      {18, 16, 0x05, "Free"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.text);
    const int length = static_cast<int>(t.text.size());
    EXPECT_EQ(vm.screen.text(t.row, t.column, length), t.text);
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(vm.screen.attr(t.row, t.column + i), t.attr) << "column " << t.column + i;
    EXPECT_EQ(vm.screen.character(t.row, t.column + length), ' ') << "nothing follows";
  }
  EXPECT_EQ(vm.screen.character(13, 40), '5') << "50 begins under the 25th cell";
  EXPECT_EQ(vm.screen.character(13, 65), '1') << "100 begins under the last cell";

  // The bar: three used cells in yellow, then light shade in blue; the
  // interior beside it stays blank.
  for (int column = bar_first; column <= bar_last; ++column) {
    const bool used = column < bar_first + 3;
    EXPECT_EQ(vm.screen.character(bar_row, column), used ? 0xDB : 0xB1) << column;
    EXPECT_EQ(vm.screen.attr(bar_row, column), used ? 0x0E : 0x01) << column;
  }
  EXPECT_EQ(vm.screen.character(bar_row, bar_first - 1), ' ');
  EXPECT_EQ(vm.screen.character(bar_row, bar_last + 1), ' ');

  // Outside the window the screen is the cleared one.
  EXPECT_EQ(vm.screen.text(0), std::string(80, ' '));
  EXPECT_EQ(vm.screen.text(23), std::string(80, ' '));
  EXPECT_EQ(vm.screen.attr(0, 0), 0x07);
  EXPECT_EQ(vm.screen.character(11, 3), ' ');
}

TEST(SizeReport, FractionAndBarCells) {
  struct Case {
    std::uint16_t size;
    std::uint16_t used;
    const char* fraction;
    int cells;
  };
  const Case cases[] = {
      {160, 2, "0.012500", 0},  // below the first threshold
      {1024, 300, "0.292969", 14},
      {1024, 512, "0.500000", 24},   // the 25th threshold lies just above 0.5
      {1024, 1024, "1.000000", 50},  // the 50th lies just below 1
      {1600, 32, "0.020000", 1},
      {1600, 31, "0.019375", 0},
      // Each raised threshold is rounded to single precision from the sum
      // with 0.02: the 6th lies above 0.12 in single precision.
      {400, 48, "0.120000", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.used << " of " << c.size);
    tl::VirtualMachine vm;
    place_environment(vm, c.size, c.used);
    ASSERT_EQ(run_size_report(vm), 0);
    EXPECT_EQ(value_after_equals(vm, 8), std::to_string(c.size) + " bytes");
    EXPECT_EQ(value_after_equals(vm, 9), std::to_string(c.used));
    EXPECT_EQ(value_after_equals(vm, 10), std::to_string(c.size - c.used));
    EXPECT_EQ(value_after_equals(vm, 15), c.fraction);
    EXPECT_EQ(filled_cells(vm), c.cells);
    for (int column = bar_first; column < bar_first + c.cells; ++column)
      EXPECT_EQ(vm.screen.attr(bar_row, column), 0x0E) << "the filled cells are one run from column 16";
  }
}

TEST(SizeReport, SegmentAndSizeFormats) {
  // The largest environment DOS allows.
  tl::VirtualMachine large;
  place_environment(large, 32768, 100);
  ASSERT_EQ(run_size_report(large), 0);
  EXPECT_EQ(value_after_equals(large, 8), "32768 bytes");

  // A zero pointer: the block behind the processor at 0A00 (0100
  // paragraphs) is at 0B01, shown without leading zeros.
  tl::VirtualMachine behind;
  behind.dos.psp_segment = own_psp;
  DosMemoryImage(behind.dos.memory)
      .psp(own_psp, 0x0A00)
      .psp(0x0A00, 0x0A00, 0)
      .mcb(0x0A00, 0x0100)
      .mcb(0x0B01, 10)
      .bytes(0x0B01, "A=1\0\0"sv);
  ASSERT_EQ(run_size_report(behind), 0);
  EXPECT_EQ(behind.screen.text(7, 10, 40), "Active environment begins = B01:0 Hex   ");
  EXPECT_EQ(value_after_equals(behind, 9), "5");
}

// A block whose MCB counts no paragraphs has nothing in use: no division
// by zero, and an empty bar.
TEST(SizeReport, BlockOfNoBytes) {
  tl::VirtualMachine vm;
  place_environment(vm, 0, 0);
  ASSERT_EQ(run_size_report(vm), 0);
  EXPECT_EQ(value_after_equals(vm, 8), "0 bytes");
  EXPECT_EQ(value_after_equals(vm, 9), "0");
  EXPECT_EQ(value_after_equals(vm, 10), "0");
  EXPECT_EQ(value_after_equals(vm, 15), "0.000000");
  EXPECT_EQ(filled_cells(vm), 0);
}

TEST(SizeReport, PathLineStaysInsideTheWindow) {
  const std::string fits(55, 'A');
  const std::string longer = std::string(52, 'B') + "CDEFG";
  const std::string very_long = "C:\\" + std::string(300, 'D');
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string shown;  // columns 10 to 71
  };
  const Case cases[] = {
      {"missing", {"COMSPEC=C:\\COMMAND.COM"}, "PATH = "},
      {"empty", {"PATH="}, "PATH = "},
      {"just fits", {"PATH=" + fits}, "PATH = " + fits},
      {"one too many", {"PATH=" + longer + "H"}, "PATH = " + longer.substr(0, 52) + "..."},
      {"far too long", {"PATH=" + very_long}, "PATH = " + very_long.substr(0, 52) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tl::VirtualMachine vm;
    vm.dos.environment = c.environment;
    place_environment(vm, 160, 10);
    ASSERT_EQ(run_size_report(vm), 0);
    EXPECT_EQ(vm.screen.text(6, 10, 62), c.shown + std::string(62 - c.shown.size(), ' '));
    EXPECT_EQ(vm.screen.character(6, 72), 0xB3) << "the frame is not overwritten";
    EXPECT_EQ(vm.screen.text(6, 73, 7), std::string(7, ' '));
    EXPECT_EQ(vm.screen.text(7, 0, 10), "       \xB3  ") << "nothing wraps onto the next row";
  }
}

}  // namespace
