// The help display over a screen that reads keys: pages and the page
// indicator, the messages, following cross-references, and the screen put
// back afterwards.

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "help_test_support.h"
#include "support/picture.h"

namespace tl {
namespace {

using testing::build_help_file;
using testing::HelpBench;
using testing::indicator;
using testing::lines;
using testing::repeated;

constexpr TextAttr window_attr = 0x4E;
constexpr TextAttr text_attr = 0x4F;
const std::string frame_line(76, static_cast<char>(0xC4));

std::string pad(std::string_view text, std::size_t width = 76) {
  std::string result(text);
  result.resize(width, ' ');
  return result;
}

const std::string three_pages = build_help_file({
    {1, "Menu", lines({"one", "first page, second line", "*P", "two", "*P", "three", "*E"})},
});

struct PageCase {
  const char* name;
  std::vector<KeyCode> keys;
  std::string first_row;
  std::string indicator;
};

class HelpPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(HelpPages, KeysMoveBetweenPagesAndTheIndicatorTellsWhereOneIs) {
  HelpBench bench;
  bench.help_file(three_pages);
  bench.vm.press(key::F1);
  for (const KeyCode key : GetParam().keys) bench.vm.press(key);
  bench.run(1);
  ASSERT_TRUE(bench.vm.script_ran_out);
  EXPECT_EQ(bench.help_row(0), pad(GetParam().first_row));
  EXPECT_EQ(bench.indicator(), GetParam().indicator);
  EXPECT_EQ(bench.vm.screen.attr(23, 53), window_attr);
  EXPECT_EQ(bench.vm.screen.text(23, 2, 51), frame_line.substr(0, 51));
  EXPECT_TRUE(bench.delivered.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpPages,
    ::testing::Values(PageCase{"FirstPage", {}, "one", indicator("PgDn")},
                      PageCase{"PgDnToTheMiddle", {key::PgDn}, "two", "PgUp/PgDn"},
                      PageCase{"PgDnToTheLast", {key::PgDn, key::PgDn}, "three", indicator("PgUp")},
                      PageCase{"PgDnOnTheLastStays", {key::PgDn, key::PgDn, key::PgDn}, "three", indicator("PgUp")},
                      PageCase{"PgUpOnTheFirstStays", {key::PgUp}, "one", indicator("PgDn")},
                      PageCase{"PgUpBack", {key::PgDn, key::PgDn, key::PgUp}, "two", "PgUp/PgDn"},
                      // Keys that mean nothing on a page without cross-references.
                      PageCase{"OtherKeysDoNothing",
                               {key::PgDn, key::Enter, key::Down, key::Right, key::Home, key::F1, 'x'},
                               "two",
                               "PgUp/PgDn"}),
    testing::case_name);

TEST(HelpDisplay, AMovedPageIsDrawnOnAClearedInterior) {
  HelpBench bench;
  bench.help_file(three_pages);
  bench.vm.press({key::F1, key::PgDn});
  bench.run(1);
  EXPECT_EQ(bench.help_row(1), pad(""));
  EXPECT_EQ(bench.help_attr(1, 0), window_attr);
  EXPECT_EQ(bench.help_attr(0, 0), text_attr);
  EXPECT_EQ(bench.help_attr(0, 3), window_attr);
}

TEST(HelpDisplay, WindowTitleAndTheOnlyPage) {
  HelpBench bench;
  bench.help_file(build_help_file({{1, "Menu", lines({"Just one page", "*E"})}}));
  bench.vm.press(key::F1);
  bench.run(1);
  EXPECT_EQ(bench.vm.screen.glyphs(1, 1, 78), "┌" + repeated("─", 34) + "[ Help ]" + repeated("─", 34) + "┐");
  EXPECT_EQ(bench.vm.screen.attr(1, 36), window_attr);
  EXPECT_EQ(bench.vm.screen.glyphs(23, 1, 78), "└" + repeated("─", 76) + "┘") << "no page indicator";
  EXPECT_EQ(bench.vm.screen.attr(23, 78), window_attr);
  EXPECT_EQ(bench.indicator(), indicator(""));
  EXPECT_EQ(bench.help_row(0), pad("Just one page"));
  EXPECT_EQ(bench.vm.screen.cursor_shape(), CursorShape::Hidden);
}

TEST(HelpDisplay, MarkersIgnoreCaseAndAWordLikeExampleEndsTheCategory) {
  HelpBench bench;
  bench.help_file(build_help_file(
      {{1, "Menu",
        lines({"one", "*p and the rest of a page break is ignored", "two", "*Example of a line", "hidden"})}},
      "*i lower-case header\n"));
  bench.vm.press({key::F1, key::PgDn});
  bench.run(1);
  EXPECT_EQ(bench.help_row(0), pad("two"));
  EXPECT_EQ(bench.help_row(1), pad(""));
  EXPECT_EQ(bench.indicator(), indicator("PgUp"));
}

TEST(HelpDisplay, APageBreakRightBeforeTheEndGivesAnEmptyLastPage) {
  HelpBench bench;
  bench.help_file(build_help_file({{1, "Menu", lines({"one", "*P", "*E"})}}));
  bench.vm.press({key::F1, key::PgDn});
  bench.run(1);
  for (int row = 0; row < 21; ++row) EXPECT_EQ(bench.help_row(row), pad("")) << row;
  EXPECT_EQ(bench.indicator(), indicator("PgUp"));
}

TEST(HelpDisplay, TheEndOfTheFileEndsACategoryAndACutOffLastLineIsNotShown) {
  HelpBench bench;
  bench.help_file(build_help_file({{1, "Menu", "shown\nnot shown, no line feed"}}));
  bench.vm.press(key::F1);
  bench.run(1);
  EXPECT_EQ(bench.help_row(0), pad("shown"));
  EXPECT_EQ(bench.help_row(1), pad(""));
  EXPECT_EQ(bench.indicator(), indicator(""));
}

struct MessageCase {
  const char* name;
  std::optional<std::string> file;  // none: no PATH.HLP
  int category;
  std::string first_row;
};

class HelpMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(HelpMessages, AMessageWaitsForAKeyAfterEmptyingTheBuffer) {
  HelpBench bench;
  if (GetParam().file) bench.help_file(*GetParam().file);
  // The key typed ahead is thrown away; the one after the pause ends help.
  bench.vm.press({key::F1, 'a'});
  bench.vm.pause();
  bench.vm.press({'b', 'c'});
  bench.vm.pause();  // the screen's key, read after help has ended
  bench.run(GetParam().category);
  EXPECT_EQ(bench.delivered, std::vector<KeyCode>{'c'});
}

TEST_P(HelpMessages, TheMessageStandsAtTheInteriorsTopInTheTextAttribute) {
  HelpBench bench;
  if (GetParam().file) bench.help_file(*GetParam().file);
  bench.vm.press(key::F1);
  bench.run(GetParam().category);
  ASSERT_TRUE(bench.vm.script_ran_out);
  EXPECT_EQ(bench.help_row(0), pad(GetParam().first_row));
  EXPECT_EQ(bench.help_row(1), pad("Press a key to continue."));
  EXPECT_EQ(bench.help_row(2), pad(""));
  EXPECT_EQ(bench.help_attr(0, 0), text_attr);
  EXPECT_EQ(bench.help_attr(1, 23), text_attr);
  EXPECT_EQ(bench.help_attr(1, 24), window_attr);
  EXPECT_EQ(bench.indicator(), frame_line.substr(0, 9));
}

const std::string category_one = build_help_file({{1, "Menu", lines({"text", "*E"})}});

INSTANTIATE_TEST_SUITE_P(Cases, HelpMessages,
                         ::testing::Values(MessageCase{"NoCategory", category_one, 0, "No help category defined."},
                                           MessageCase{"NoFile", std::nullopt, 1, "Help file not found:  PATH.HLP"},
                                           MessageCase{"NoSuchNumber", category_one, 2, "Help category not found:  2"},
                                           MessageCase{"NegativeNumber", category_one, -7,
                                                       "Help category not found:  -7"},
                                           MessageCase{"HeaderWithoutMark", "I* help\n" + category_one.substr(14), 1,
                                                       "Help category not found:  1"}),
                         testing::case_name);

TEST(HelpDisplay, EscLeavesTheScreenUnderneathExactlyAsItWas) {
  HelpBench bench;
  bench.help_file(build_help_file({
      {1, "Menu", lines({"^Other^ page one", "*P", "page two", "*E"})},
      {5, "Other", lines({"other text", "*E"})},
  }));
  bench.vm.press({key::F1, key::PgDn, key::PgUp, key::Enter, key::Esc, 'z'});
  bench.run(1);
  EXPECT_EQ(bench.delivered, std::vector<KeyCode>{'z'});
  std::vector<Cell> after;
  for (int row = 0; row < Screen::rows; ++row)
    for (int column = 0; column < Screen::columns; ++column) after.push_back(bench.vm.screen.cell(row, column));
  EXPECT_TRUE(after == bench.before);
  EXPECT_EQ(bench.vm.screen.cursor_row(), bench.cursor_row_before);
  EXPECT_EQ(bench.vm.screen.cursor_column(), bench.cursor_column_before);
  EXPECT_EQ(bench.vm.screen.cursor_shape(), CursorShape::Block);
  EXPECT_EQ(bench.window_row_after, 1);
  EXPECT_EQ(bench.window_column_after, 5);
  EXPECT_EQ(bench.category_after, 1);
  EXPECT_EQ(bench.mouse_mode_after, MouseMode::Keys);
  EXPECT_EQ(bench.hot_keys_after, 1u);
  EXPECT_TRUE(bench.queue_empty_after);
}

TEST(HelpDisplay, F1InsideHelpIsAnOrdinaryKeyAndTheHelpKeyWorksAgainAfterwards) {
  HelpBench bench;
  bench.help_file(build_help_file({{1, "Menu", lines({"no references", "*P", "^Menu^ here", "*E"})}}));
  // F1 on a page without references, F1 in the selection, then one Esc
  // ends help: no second help display was opened.
  bench.vm.press({key::F1, key::F1, key::PgDn, key::F1, key::Esc, 'a', key::F1});
  bench.run(1);
  EXPECT_EQ(bench.delivered, std::vector<KeyCode>{'a'});
  EXPECT_EQ(bench.help_row(0), pad("no references"));
}

TEST(HelpDisplay, EveryF1ReadsTheFileAfresh) {
  HelpBench bench;
  int opened = 0;
  bench.vm.press({key::F1, key::Esc, key::F1});
  bench.run(1, [&](WindowKit&, HelpSettings& help) {
    // The open routine runs before the file is read: give each display a
    // file of its own.
    help.open_routine = [&] {
      ++opened;
      bench.help_file(build_help_file({{1, "Menu", lines({opened == 1 ? "first" : "second", "*E"})}}));
    };
  });
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(bench.help_row(0), pad("second"));
}

TEST(HelpDisplay, AHelpWindowThatCannotOpenShowsNothingAndChangesNothing) {
  HelpBench bench;
  bench.help_file(category_one);
  bench.vm.press({key::F1, 'q'});
  bench.run(1, [](WindowKit&, HelpSettings& help) { help.border_style = static_cast<BorderStyle>(6); });
  EXPECT_EQ(bench.delivered, std::vector<KeyCode>{'q'});
  EXPECT_EQ(bench.vm.screen.text(1, 36, 8), std::string(8, ' '));
  EXPECT_EQ(bench.mouse_mode_after, MouseMode::Keys);
  EXPECT_EQ(bench.hot_keys_after, 1u);
}

TEST(HelpDisplay, AFrameTooShortForTheIndicatorGetsNone) {
  HelpBench bench;
  bench.help_file(three_pages);
  bench.vm.press(key::F1);
  bench.run(
      1, [](WindowKit&, HelpSettings& help) { define_help_window(help, 1, 1, 23, 61, BorderStyle::SingleLine, true); });
  EXPECT_EQ(bench.vm.screen.glyphs(23, 1, 61), "└" + repeated("─", 59) + "┘");
}

TEST(HelpDisplay, ADoubleFrameCarriesItsOwnDashes) {
  HelpBench bench;
  bench.help_file(three_pages);
  bench.vm.press(key::F1);
  bench.run(1, [](WindowKit&, HelpSettings& help) {
    define_help_window(help, 1, 1, 23, 78, BorderStyle::DoubleLine, false);
  });
  EXPECT_EQ(bench.vm.screen.glyphs(23, 53, 9), "═════PgDn");
  EXPECT_EQ(bench.vm.screen.glyphs(1, 1, 78), "╔" + repeated("═", 76) + "╗") << "no title";
}

TEST(HelpDisplay, WithTheMouseMovingDoesNothingOnAPlainPageAndTheRightButtonEndsHelp) {
  HelpBench bench;
  bench.help_file(three_pages);
  bench.vm.press(key::F1);
  bench.vm.move_mouse(5, 0);
  bench.vm.move_mouse(0, -10);
  bench.vm.release_mouse_button(0);
  bench.vm.release_mouse_button(1);
  bench.vm.pause();  // the key comes after the button, not with it
  bench.vm.press('k');
  bench.run(1);
  EXPECT_EQ(bench.delivered, std::vector<KeyCode>{'k'});
}

TEST(HelpDisplay, CategoriesStartingAtOrBeyondTheEndOrBeforeTheFileShowOneEmptyPage) {
  for (const std::int32_t offset : {-5, 0x7FFFFFFF, 500}) {
    HelpBench bench;
    bench.help_file("*I\n" + testing::help_record(1, "Menu", offset) + testing::help_index_end_record());
    bench.vm.press(key::F1);
    bench.run(1);
    EXPECT_EQ(bench.help_row(0), pad("")) << offset;
    EXPECT_EQ(bench.indicator(), indicator("")) << offset;
  }
}

// --- Cross-references ---------------------------------------------------------

const std::string with_references = build_help_file({
    {1, "Menu", lines({"Menu page one", "*P", "See ^Editor^ or ^nowhere^.", "*E"})},
    {2, "EDITOR", lines({"The editor's help", "*P", "its second page", "*E"})},
});

TEST(HelpReferences, EnterFollowsTheReferenceUnderTheBarToTheFirstPageOfItsCategory) {
  HelpBench bench;
  bench.help_file(with_references);
  bench.vm.press({key::F1, key::PgDn, key::Enter});
  bench.run(1);
  EXPECT_EQ(bench.help_row(0), pad("The editor's help"));
  EXPECT_EQ(bench.help_row(2), pad(""));
  EXPECT_EQ(bench.indicator(), indicator("PgDn"));
}

TEST(HelpReferences, ThePageKeysAndEscStillWorkOnAPageWithReferences) {
  HelpBench bench;
  bench.help_file(with_references);
  bench.vm.press({key::F1, key::PgDn, key::PgDn, key::PgUp});
  bench.run(1);
  EXPECT_EQ(bench.help_row(0), pad("Menu page one"));

  HelpBench leaving;
  leaving.help_file(with_references);
  leaving.vm.press({key::F1, key::PgDn, key::Esc, 'r'});
  leaving.run(1);
  EXPECT_EQ(leaving.delivered, std::vector<KeyCode>{'r'});
  EXPECT_TRUE(leaving.queue_empty_after);
}

TEST(HelpReferences, AReferenceToNoCategoryShowsTheMessageAtTheReferenceThenTheFirstPage) {
  HelpBench bench;
  bench.help_file(with_references);
  bench.vm.press({key::F1, key::PgDn, 'n', key::Enter});
  bench.run(1);
  ASSERT_TRUE(bench.vm.script_ran_out);
  EXPECT_EQ(bench.help_row(0), pad("See Editor or Help category not found:  nowhere"));
  EXPECT_EQ(bench.help_row(1), pad("Press a key to continue."));
  EXPECT_EQ(bench.help_attr(0, 17), text_attr);

  HelpBench after;
  after.help_file(with_references);
  after.vm.press({key::F1, key::PgDn, 'n', key::Enter});
  after.vm.pause();
  after.vm.press(key::Space);
  after.run(1);
  EXPECT_EQ(after.help_row(0), pad("Menu page one"));
  EXPECT_EQ(after.help_row(1), pad(""));
  EXPECT_EQ(after.indicator(), indicator("PgDn"));
}

TEST(HelpReferences, WithTheMouseMovingMovesTheBarAndTheButtonsChooseOrLeave) {
  HelpBench bench;
  bench.help_file(with_references);
  bench.vm.press({key::F1, key::PgDn});
  bench.vm.move_mouse(0, 6);  // to the right: the next reference
  bench.vm.release_mouse_button(0);
  bench.run(1);
  EXPECT_EQ(bench.help_row(0), pad("See Editor or Help category not found:  nowhere"));

  HelpBench leaving;
  leaving.help_file(with_references);
  leaving.vm.press({key::F1, key::PgDn});
  leaving.vm.release_mouse_button(1);
  leaving.vm.pause();
  leaving.vm.press('m');
  leaving.run(1);
  EXPECT_EQ(leaving.delivered, std::vector<KeyCode>{'m'});
}

TEST(HelpReferences, AReferenceStaysOpenAcrossLinesAndIsRecordedWhereItsTextBegins) {
  HelpBench bench;
  bench.help_file(build_help_file({
      {1, "Menu", lines({"an open ^caret", "Target^ on the next line", "*E"})},
      {2, "Target", lines({"reached", "*E"})},
  }));
  bench.vm.press({key::F1, key::Enter});
  bench.run(1);
  EXPECT_EQ(bench.help_row(0), pad("reached"));
}

TEST(HelpReferences, TheCaretStateCarriesOverToTheNextCategory) {
  // The reference's first caret is on the first page of Menu; the text of
  // Other, reached through it, begins with the caret that closes one.
  HelpBench bench;
  bench.help_file(build_help_file({
      {1, "Menu", lines({"^Other^ and ^", "*E"})},
      {2, "Other", lines({"Menu^ back", "*E"})},
  }));
  bench.vm.press({key::F1, key::Enter, key::Enter});
  bench.run(1);
  EXPECT_EQ(bench.help_row(0), pad("Other and "));
}

}  // namespace
}  // namespace tl
