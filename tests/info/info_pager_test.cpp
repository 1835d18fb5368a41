#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "info/info_pager.h"
#include "info/info_pages.h"
#include "host/virtual/machine.h"
#include "support/picture.h"

namespace tl {
namespace {

using testing::repeated;

constexpr TextAttr border_attr = 0x1E;
constexpr TextAttr text_attr = 0x1F;
constexpr TextAttr title_attr = 0x1A;
constexpr std::string_view footer = "\x18\x19 PgUp PgDn     [ESC] Exits";

// Runs "tl /info" with the keys given; the script runs out while the pager
// waits for the next key, so the screen shows what the last key left.
int run_info(VirtualMachine& vm, std::initializer_list<KeyCode> keys) {
  vm.press(keys);
  return vm.run([](Machine& m) { run_trelvane(m, {"/info"}); });
}

// The page whose title is on the screen, 0 for none: the title's first
// character is the light vertical line at column 14 in the title colour.
int shown_page(const VirtualMachine& vm) {
  for (int row = 0; row < Screen::rows; ++row)
    if (vm.screen.character(row, 14) == 0xB3 && vm.screen.attr(row, 14) == title_attr)
      return std::stoi(vm.screen.text(row, 58, 2));
  return 0;
}

std::string padded(std::string_view line, std::size_t width = 78) {
  std::string text(line);
  text.resize(width, ' ');
  return text;
}

// The attributes of a striped row as hex digits, column 0 to 79.
void expect_row_attrs(const VirtualMachine& vm, int row, std::string_view digits) {
  ASSERT_EQ(digits.size(), 80u);
  for (int column = 0; column < 80; ++column) {
    const int expected = std::stoi(std::string(1, digits[static_cast<std::size_t>(column)]), nullptr, 16);
    EXPECT_EQ(vm.screen.attr(row, column), expected) << "row " << row << ", column " << column;
    const std::uint8_t character = column == 0 || column == 79 ? 0xDB : 0xC5;
    EXPECT_EQ(vm.screen.character(row, column), character) << "row " << row << ", column " << column;
  }
}

// --- The pages ---------------------------------------------------------------

TEST(InfoPages, WindowsAndLineCountsAreAsTheTableSays) {
  struct Expected {
    int top_row;
    int bottom_row;
    std::size_t lines;
  };
  constexpr std::array<Expected, 15> table = {{
      {7, 16, 6},
      {7, 16, 6},
      {4, 17, 11},
      {7, 18, 9},
      {4, 17, 11},
      {6, 17, 8},
      {7, 16, 6},
      {7, 16, 7},
      {8, 15, 3},
      {7, 16, 7},
      {7, 16, 7},
      {4, 17, 11},
      {3, 21, 16},
      {0, 22, 19},
      {0, 23, 21},
  }};
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const InfoPage& page = info_pages[i];
    EXPECT_EQ(page.top_row, table[i].top_row);
    EXPECT_EQ(page.bottom_row, table[i].bottom_row);
    EXPECT_EQ(page.lines.size(), table[i].lines);
    // The line feed after the last line must not scroll the window.
    EXPECT_GT(page.bottom_row - page.top_row - 1, static_cast<int>(page.lines.size()));
    for (const std::string_view line : page.lines) {
      EXPECT_LE(line.size(), info_line_limit) << line;
      for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << "in: " << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank in: " << line;
    }
  }
  // Page 15 ends with a blank line; pages 13 and 14 open with a heading and a
  // blank line.
  EXPECT_TRUE(info_pages[14].lines.back().empty());
  for (const std::size_t i : {12u, 13u}) {
    EXPECT_NE(info_pages[i].lines[0].find_first_not_of(' '), std::string_view::npos);
    EXPECT_TRUE(info_pages[i].lines[1].empty());
  }
}

TEST(InfoPages, TitleHasThePageNumberRightAlignedInTwoColumns) {
  EXPECT_EQ(info_page_title(1), "\xB3     PATH  Information                Page  1     \xB3");
  EXPECT_EQ(info_page_title(9), "\xB3     PATH  Information                Page  9     \xB3");
  EXPECT_EQ(info_page_title(12), "\xB3     PATH  Information                Page 12     \xB3");
  EXPECT_EQ(info_page_title(15).size(), 52u);
}

// --- The background ----------------------------------------------------------

TEST(InfoBackground, BarsSideColumnsAndFooter) {
  VirtualMachine vm;
  EXPECT_EQ(run_info(vm, {}), -1);
  ASSERT_TRUE(vm.script_ran_out);
  EXPECT_EQ(shown_page(vm), 0);

  // Bars of three rows at the top and the bottom, side columns between
  // them, the striped field of light crosses inside, the footer.
  std::vector<std::string> expected{"┼" + repeated("▄", 78) + "┼", repeated("█", 80), "█" + repeated("▀", 78) + "█"};
  for (int row = 3; row <= 21; ++row) expected.push_back("█" + repeated("┼", 78) + "█");
  expected.push_back("█" + repeated("▄", 78) + "█");
  expected.push_back(repeated("█", 26) + "↑↓ PgUp PgDn     [ESC] Exits" + repeated("█", 26));
  expected.push_back(repeated("▀", 80));
  EXPECT_EQ(vm.screen.picture(), expected);

  struct CellAttr {
    int row;
    int column;
    TextAttr attr;
  };
  const std::vector<CellAttr> cells = {
      {0, 0, 0x01},   {0, 1, 0x0F},   {0, 78, 0x0F},  {0, 79, 0x01}, {1, 0, 0x07},   {1, 40, 0x07},  {1, 79, 0x07},
      {2, 0, 0x07},   {2, 1, 0x08},   {2, 78, 0x08},  {2, 79, 0x07}, {12, 0, 0x07},  {12, 79, 0x07}, {22, 0, 0x07},
      {22, 1, 0x0F},  {22, 78, 0x0F}, {22, 79, 0x07}, {23, 0, 0x07}, {23, 25, 0x07}, {23, 26, 0x70}, {23, 27, 0x70},
      {23, 53, 0x70}, {23, 54, 0x07}, {23, 79, 0x07}, {24, 0, 0x08}, {24, 40, 0x08}, {24, 79, 0x08},
  };
  for (const CellAttr& cell : cells)
    EXPECT_EQ(vm.screen.attr(cell.row, cell.column), cell.attr) << cell.row << "," << cell.column;
  EXPECT_EQ(vm.screen.text(23, 26, 28), footer);
  for (int column = 26; column < 54; ++column) EXPECT_EQ(vm.screen.attr(23, column), 0x70);
}

TEST(InfoBackground, StripesRunDiagonallyAndCarryOnIntoTheNextRow) {
  VirtualMachine vm;
  run_info(vm, {});
  // Row 3: the shift is 2, so the stripes begin at columns 3, 19, 35, 51, 67.
  expect_row_attrs(vm, 3,
                   "711"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29"
                   "11111"
                   "7");
  // Row 4: one column further right.
  expect_row_attrs(vm, 4,
                   "7111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29"
                   "1111"
                   "7");
  // Row 13: the last stripe of row 12 ran past column 79, and its last three
  // cells carried on into columns 0 to 2 here (column 0 is the side column);
  // this row's own last stripe is cut at column 79.
  expect_row_attrs(vm, 13,
                   "729"
                   "1111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92"
                   "7");
  // Row 21, the last of the field: a whole stripe carried on from row 20 at
  // columns 4 to 10, and this row's last stripe wholly carried on into row 22.
  expect_row_attrs(vm, 21,
                   "7111"
                   "92BFB29"
                   "1111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29111111111"
                   "92BFB29"
                   "111"
                   "7");
}

// --- The keys ------------------------------------------------------------------

TEST(InfoPager, EscFirstEndsTheRunWithACleanScreen) {
  VirtualMachine vm;
  vm.write_drive_file("do.bat", "@PATH=C:\\OLD");
  EXPECT_EQ(run_info(vm, {key::Esc}), 0);
  EXPECT_FALSE(vm.script_ran_out);
  for (int row = 0; row < Screen::rows; ++row) EXPECT_EQ(vm.screen.text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(vm.screen.cursor_row(), 0);
  EXPECT_EQ(vm.screen.cursor_column(), 0);
  EXPECT_EQ(vm.read_drive_file("do.bat").value_or(""), "@exit");
}

TEST(InfoPager, EscOnAPageEndsTheRun) {
  VirtualMachine vm;
  EXPECT_EQ(run_info(vm, {key::PgUp, key::PgUp, key::Esc}), 0);
  EXPECT_EQ(vm.screen.text(7), std::string(80, ' '));
  EXPECT_EQ(vm.read_drive_file("do.bat").value_or(""), "@exit");
}

TEST(InfoPager, KeysTurnThePages) {
  const KeyCode letter = key_for_character('a');
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    int page;
  };
  const std::vector<Case> cases = {
      {"PgUp first", {key::PgUp}, 1},
      {"Up first", {key::Up}, 1},
      {"PgDn first", {key::PgDn}, 15},
      {"Down first", {key::Down}, 15},
      {"F1 first", {key::F1}, 15},
      {"Left first", {key::Left}, 15},
      {"Enter first", {key::Enter}, 15},
      {"a letter first", {letter}, 15},
      {"PgUp on page 15", {key::PgDn, key::PgUp}, 1},
      {"PgDn on page 1", {key::PgUp, key::PgDn}, 15},
      {"Up, Up", {key::Up, key::Up}, 2},
      {"Down, Down", {key::Down, key::Down}, 14},
      {"PgUp, Enter, Enter", {key::PgUp, key::Enter, key::Enter}, 1},
      {"PgDn and the blank on page 3", {key::PgUp, key::PgUp, key::PgUp, key::PgDn, key::Space}, 2},
      {"Right and Enter on page 4", {key::PgUp, key::PgUp, key::PgUp, key::PgUp, key::Right, key::Enter}, 4},
      {"Home and End", {key::PgUp, key::Home, key::End}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualMachine vm;
    for (const KeyCode k : c.keys) vm.press(k);
    EXPECT_EQ(vm.run([](Machine& m) { run_trelvane(m, {"/INFO"}); }), -1);
    EXPECT_TRUE(vm.script_ran_out);
    EXPECT_EQ(shown_page(vm), c.page);
  }
}

TEST(InfoPager, F1BringsNoHelp) {
  VirtualMachine vm;
  vm.write_current_file("PATH.HLP", "");
  run_info(vm, {key::PgUp, key::F1});
  EXPECT_TRUE(vm.script_ran_out);
  EXPECT_EQ(shown_page(vm), 1);
  // The help window would cover rows 1 to 23 from column 1.
  EXPECT_EQ(vm.screen.character(1, 1), 0xDB);
  EXPECT_EQ(vm.screen.attr(1, 1), 0x07);
  EXPECT_EQ(vm.screen.text(23, 26, 28), footer);
}

// --- The page windows ------------------------------------------------------------

TEST(InfoPager, PageOneFrameTitleAndText) {
  VirtualMachine vm;
  run_info(vm, {key::PgUp});
  // The frame: single horizontal and double vertical lines in yellow on blue.
  EXPECT_EQ(vm.screen.character(7, 0), 0xD6);
  EXPECT_EQ(vm.screen.character(7, 13), 0xC4);
  EXPECT_EQ(vm.screen.character(7, 79), 0xB7);
  EXPECT_EQ(vm.screen.character(8, 0), 0xBA);
  EXPECT_EQ(vm.screen.character(15, 79), 0xBA);
  EXPECT_EQ(vm.screen.character(16, 0), 0xD3);
  EXPECT_EQ(vm.screen.character(16, 40), 0xC4);
  EXPECT_EQ(vm.screen.character(16, 79), 0xBD);
  for (const auto& [row, column] : {std::pair{7, 0}, {7, 13}, {7, 66}, {7, 79}, {8, 0}, {16, 0}, {16, 79}})
    EXPECT_EQ(vm.screen.attr(row, column), border_attr) << row << "," << column;
  // The title, centred on the top border: columns 14 to 65.
  EXPECT_EQ(vm.screen.character(7, 14), 0xB3);
  EXPECT_EQ(vm.screen.text(7, 15, 50), "     PATH  Information                Page  1     ");
  EXPECT_EQ(vm.screen.character(7, 65), 0xB3);
  for (int column = 14; column <= 65; ++column) EXPECT_EQ(vm.screen.attr(7, column), title_attr) << column;
  // The text, from the interior's first row and column, in bright white on blue.
  const InfoPage& page = info_pages[0];
  for (std::size_t i = 0; i < page.lines.size(); ++i)
    EXPECT_EQ(vm.screen.text(8 + static_cast<int>(i), 1, 78), padded(page.lines[i])) << i;
  EXPECT_EQ(vm.screen.text(14, 1, 78), std::string(78, ' '));
  EXPECT_EQ(vm.screen.text(15, 1, 78), std::string(78, ' '));
  for (const auto& [row, column] : {std::pair{8, 1}, {8, 78}, {15, 1}, {15, 78}})
    EXPECT_EQ(vm.screen.attr(row, column), text_attr) << row << "," << column;
  // The cursor stands after the last line feed; around the window the
  // background stays.
  EXPECT_EQ(vm.screen.cursor_row(), 14);
  EXPECT_EQ(vm.screen.cursor_column(), 1);
  EXPECT_EQ(vm.screen.character(6, 0), 0xDB);
  EXPECT_EQ(vm.screen.character(17, 1), 0xC5);
}

TEST(InfoPager, PageThirteenShowsItsHeadingFirstAndAllSixteenLines) {
  VirtualMachine vm;
  run_info(vm, {key::PgDn, key::PgDn, key::PgDn});
  ASSERT_EQ(shown_page(vm), 13);
  const InfoPage& page = info_pages[12];
  EXPECT_EQ(vm.screen.character(3, 0), 0xD6);
  EXPECT_EQ(vm.screen.character(21, 0), 0xD3);
  EXPECT_EQ(vm.screen.text(4, 1, 78), padded(page.lines[0]));
  EXPECT_NE(vm.screen.text(4, 1, 78), std::string(78, ' '));
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(vm.screen.text(4 + static_cast<int>(i), 1, 78), padded(page.lines[i])) << i;
  EXPECT_EQ(vm.screen.text(20, 1, 78), std::string(78, ' '));
}

TEST(InfoPager, PageFifteenCoversTheFooterWhichComesBackOnPageFourteen) {
  VirtualMachine vm;
  run_info(vm, {key::PgDn});
  ASSERT_EQ(shown_page(vm), 15);
  EXPECT_EQ(vm.screen.character(0, 0), 0xD6);
  EXPECT_EQ(vm.screen.character(23, 0), 0xD3);
  EXPECT_EQ(vm.screen.character(23, 26), 0xC4);
  EXPECT_EQ(vm.screen.attr(23, 26), border_attr);
  const InfoPage& page = info_pages[14];
  for (std::size_t i = 0; i < 21; ++i)
    EXPECT_EQ(vm.screen.text(1 + static_cast<int>(i), 1, 78), padded(page.lines[i])) << i;
  EXPECT_EQ(vm.screen.character(24, 0), 0xDF);  // below the window, the bar's shadow

  VirtualMachine next;
  run_info(next, {key::PgDn, key::PgDn});
  ASSERT_EQ(shown_page(next), 14);
  EXPECT_EQ(next.screen.character(22, 0), 0xD3);
  EXPECT_EQ(next.screen.text(23, 26, 28), footer);
  EXPECT_EQ(next.screen.attr(23, 26), 0x70);
  EXPECT_EQ(next.screen.character(23, 0), 0xDB);
}

TEST(InfoPager, PageNumbersOfOneAndTwoDigits) {
  VirtualMachine nine;
  run_info(nine, {key::PgUp, key::PgUp, key::PgUp, key::PgUp, key::PgUp, key::PgUp, key::PgUp, key::PgUp, key::PgUp});
  EXPECT_EQ(nine.screen.text(8, 53, 7), "Page  9");
  EXPECT_EQ(nine.screen.character(15, 0), 0xD3);

  VirtualMachine twelve;
  run_info(twelve, {key::Down, key::Down, key::Down, key::Down});
  EXPECT_EQ(twelve.screen.text(4, 53, 7), "Page 12");
}

TEST(InfoPager, TurningPagesLeavesNoTraceOfTheLastOne) {
  // Page 4 reaches row 18; page 5 ends at row 17, so row 18 must be the
  // background again.
  VirtualMachine vm;
  run_info(vm, {key::PgUp, key::PgUp, key::PgUp, key::PgUp, key::PgUp});
  ASSERT_EQ(shown_page(vm), 5);
  VirtualMachine background;
  run_info(background, {});
  EXPECT_EQ(vm.screen.text(18), background.screen.text(18));
  for (int column = 0; column < 80; ++column) EXPECT_EQ(vm.screen.attr(18, column), background.screen.attr(18, column));
}

TEST(InfoPager, AWindowThatCannotBeOpenedEndsTheRunAndLeavesTheScreen) {
  constexpr std::string_view lines[] = {"   text"};
  const std::array<InfoPage, 2> pages = {{{7, 16, lines}, {20, 25, lines}}};  // row 25 is off the screen
  VirtualMachine vm;
  vm.press({key::PgUp, key::PgUp});
  const int code = vm.run([&](Machine& m) {
    WindowKit kit(m);
    run_info_pager(kit, pages);
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(vm.script_ran_out);
  // Page 1 was closed before page 2 failed; the background is as drawn.
  EXPECT_EQ(vm.screen.character(7, 0), 0xDB);
  EXPECT_EQ(vm.screen.character(7, 1), 0xC5);
  EXPECT_EQ(vm.screen.text(23, 26, 28), footer);
  EXPECT_EQ(vm.screen.attr(23, 26), 0x70);
}

}  // namespace
}  // namespace tl
