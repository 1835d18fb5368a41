// Help text in the help window: carets and cross-references, control bytes,
// escape sequences, wrapping and scrolling, and the selection among a
// page's cross-references.

#include <gtest/gtest.h>

#include <functional>

#include "support/case_names.h"
#include "help/help_text.h"
#include "help_test_support.h"

namespace tl {
namespace {

constexpr TextAttr window_attr = 0x4E;
constexpr TextAttr text_attr = 0x4F;

// The program's help window (interior rows 2-22, columns 2-77) with units
// of help text written into it.
struct HelpWindow {
  VirtualMachine vm;
  HelpSettings help;
  HelpTextState state;
  int cursor_row = -1, cursor_column = -1;
  int chosen = no_help_reference;
  std::vector<KeyCode> queued_after;
  std::size_t hot_keys_after = 0;

  void render(const std::vector<std::string>& units, const std::function<void(WindowKit&)>& then = nullptr) {
    vm.run([&](Machine& machine) {
      WindowKit kit(machine);
      set_up_program_help(kit, help, 1);
      kit.set_hot_keys_aside();
      kit.mouse_init();
      kit.set_mouse_mode(MouseMode::Keys);
      kit.open_window(Rect{help.top, help.left, help.bottom, help.right}, help.border_style, help.window_attr,
                      help.window_attr);
      state.text_attr = help.text_attr;
      for (const std::string& unit : units) render_help_line(kit, help, state, unit);
      cursor_row = kit.window_row();
      cursor_column = kit.window_column();
      if (then) then(kit);
    });
  }

  std::string row(int r, int column = 0, int length = 76) const { return vm.screen.text(2 + r, 2 + column, length); }
  TextAttr attr(int r, int column) const { return vm.screen.attr(2 + r, 2 + column); }
};

std::string pad(std::string_view text) {
  std::string result(text);
  result.resize(76, ' ');
  return result;
}

// --- Carets ------------------------------------------------------------------

TEST(HelpCarets, ReferencesAreShownWithoutTheirCaretsAndRecordedWhereTheyBegin) {
  HelpWindow window;
  window.render({"a^^b ^Ref^ c ^Two^\n", "next ^Line^\n"});
  EXPECT_EQ(window.row(0), pad("a^b Ref c Two"));
  EXPECT_EQ(window.row(1), pad("next Line"));
  ASSERT_EQ(window.state.references.size(), 3u);
  const HelpReference& first = window.state.references[0];
  EXPECT_EQ(first.text, "Ref");
  EXPECT_EQ(first.row, 0);
  EXPECT_EQ(first.column, 4);
  EXPECT_EQ(first.letter, 'R');
  EXPECT_EQ(window.state.references[1].column, 10);
  EXPECT_EQ(window.state.references[2].row, 1);
  EXPECT_EQ(window.state.references[2].column, 5);
  EXPECT_EQ(window.state.unit_count, 2);
  EXPECT_EQ(window.state.column_count, 0);
  EXPECT_FALSE(window.state.reference_open);
}

TEST(HelpCarets, AnUnclosedCaretLeavesTheReferenceOpenForTheNextLines) {
  HelpWindow window;
  window.render({"see ^Multi\n", "plain line\n", "  end^ after\n"});
  EXPECT_EQ(window.row(0), pad("see Multi"));
  EXPECT_EQ(window.row(2), pad("  end after"));
  ASSERT_EQ(window.state.references.size(), 1u);
  EXPECT_EQ(window.state.references[0].text, "  end");
  EXPECT_EQ(window.state.references[0].row, 2);
  EXPECT_EQ(window.state.references[0].column, 0);
}

TEST(HelpCarets, APageRecordsThirtyReferencesAndShowsTheRest) {
  std::vector<std::string> units;
  for (int line = 0; line < 10; ++line) units.push_back("^a" + std::to_string(line) + "^ ^b^ ^c^ ^d^\n");
  HelpWindow window;
  window.render(units);
  EXPECT_EQ(window.state.references.size(), 30u);
  EXPECT_EQ(window.state.references.back().text, "b");
  EXPECT_EQ(window.state.references.back().row, 7);
  EXPECT_EQ(window.row(9), pad("a9 b c d"));
}

TEST(HelpCarets, ATabOrEscapeBeforeAReferenceRecordsItWhereItIsNotShown) {
  HelpWindow window;
  window.render({"\t^Ref^\n"});
  EXPECT_EQ(window.row(0, 8, 3), "Ref");
  EXPECT_EQ(window.state.references[0].column, 1);
}

TEST(HelpCarets, ANulHidesTheRestOfItsUnitLineFeedIncluded) {
  HelpWindow window;
  window.render({std::string("abc\0def^x^\n", 11), "ghi\n"});
  EXPECT_EQ(window.row(0), pad("abcghi"));
  EXPECT_EQ(window.state.unit_count, 2);
  EXPECT_TRUE(window.state.references.empty());
}

// --- Control bytes, wrapping and scrolling ----------------------------------

struct ControlCase {
  const char* name;
  std::vector<std::string> units;
  std::vector<std::string> rows;  // rows 0, 1, ...
  int cursor_row;
  int cursor_column;
};

class HelpControlBytes : public ::testing::TestWithParam<ControlCase> {};

// Renders the case's units and checks the rows and where the cursor ends.
void expect_rendered(const ControlCase& c) {
  HelpWindow window;
  window.render(c.units);
  for (std::size_t r = 0; r < c.rows.size(); ++r)
    EXPECT_EQ(window.row(static_cast<int>(r)), pad(c.rows[r])) << "row " << r;
  EXPECT_EQ(window.cursor_row, c.cursor_row);
  EXPECT_EQ(window.cursor_column, c.cursor_column);
}

TEST_P(HelpControlBytes, MoveTheCursorInsteadOfBeingShown) { expect_rendered(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpControlBytes,
    ::testing::Values(
        ControlCase{"Backspace", {"abc\b\bX"}, {"aXc"}, 0, 2},
        ControlCase{"BackspaceAtTheTopLeftCorner", {"\bX"}, {"X"}, 0, 1},
        ControlCase{"BackspaceAtTheLeftEdge", {"a\n", "\bZ"}, {"a" + std::string(74, ' ') + "Z", ""}, 1, 0},
        ControlCase{"CarriageReturn", {"abc\rX"}, {"Xbc"}, 0, 1},
        ControlCase{"CarriageReturnBeforeLineFeed", {"abc\r\n", "def\r\n"}, {"abc", "def", ""}, 2, 0},
        ControlCase{"Tab", {"a\tb\tc"}, {"a       b       c"}, 0, 17},
        ControlCase{"TabFromAStop", {"12345678\tX"}, {"12345678        X"}, 0, 17},
        ControlCase{"TabPastTheRightEdge", {std::string(73, '.') + "\tX"}, {std::string(73, '.'), "X"}, 1, 1},
        ControlCase{"Bell", {"a\ab"}, {"ab"}, 0, 2},
        ControlCase{"SeventySixCharactersThenALineFeed",
                    {std::string(76, 'x') + "\n", "next\n"},
                    {std::string(76, 'x'), "", "next"},
                    3,
                    0},
        ControlCase{
            "SeventyFiveCharacters", {std::string(75, 'x') + "\n", "next\n"}, {std::string(75, 'x'), "next"}, 2, 0}),
    testing::case_name);

TEST(HelpControlBytes, TheBellBeeps) {
  HelpWindow window;
  window.render({"\a\a"});
  EXPECT_EQ(window.vm.screen.beeps, 2);
}

TEST(HelpScrolling, TwentyLinesFitAndTheTwentyFirstScrollsTheFirstOut) {
  std::vector<std::string> units;
  for (int line = 1; line <= 20; ++line) units.push_back("line " + std::to_string(line) + "\n");
  HelpWindow fits;
  fits.render(units);
  EXPECT_EQ(fits.row(0), pad("line 1"));
  EXPECT_EQ(fits.row(19), pad("line 20"));
  EXPECT_EQ(fits.row(20), pad(""));

  units.push_back("line 21\n");
  HelpWindow scrolls;
  scrolls.render(units);
  EXPECT_EQ(scrolls.row(0), pad("line 2"));
  EXPECT_EQ(scrolls.row(19), pad("line 21"));
  EXPECT_EQ(scrolls.row(20), pad(""));
  EXPECT_EQ(scrolls.attr(20, 0), window_attr);
  EXPECT_EQ(scrolls.cursor_row, 20);
  EXPECT_EQ(scrolls.vm.screen.character(23, 40), 0xC4);  // the frame is not scrolled
}

// --- Escape sequences ---------------------------------------------------------

struct AttributeCase {
  const char* name;
  std::string unit;  // ends with the character whose attribute is looked at
  TextAttr expected;
};

class HelpEscapeAttributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(HelpEscapeAttributes, ChangeTheTextAttribute) {
  HelpWindow window;
  window.render({GetParam().unit});
  const int last = window.cursor_column - 1;
  ASSERT_GE(last, 0);
  EXPECT_EQ(window.row(0, last, 1), "a");
  EXPECT_EQ(window.attr(0, last), GetParam().expected);
  EXPECT_EQ(window.state.text_attr, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpEscapeAttributes,
                         ::testing::Values(AttributeCase{"Plus", "\x1b+a", 0x50},
                                           AttributeCase{"Minus", "\x1b-a", 0x4E},
                                           AttributeCase{"Set",
                                                         "\x1b"
                                                         "A\x1f"
                                                         "a",
                                                         0x1F},
                                           AttributeCase{"Background",
                                                         "\x1b"
                                                         "B\x9a"
                                                         "a",
                                                         0x1F},
                                           AttributeCase{"Foreground",
                                                         "\x1b"
                                                         "F\xfa"
                                                         "a",
                                                         0x4A},
                                           AttributeCase{"Intensity", "\x1bIa", 0x47},
                                           AttributeCase{"Blink", "\x1bLa", 0xCF},
                                           AttributeCase{"Exchange", "\x1bXa", 0x7C},
                                           AttributeCase{"PlusWrapsAround",
                                                         "\x1b"
                                                         "A\xff"
                                                         "x\x1b+a",
                                                         0x00},
                                           AttributeCase{"RunSetThenPlus",
                                                         "\x1b"
                                                         "A\xff\x1b+a",
                                                         0x50},
                                           // A run of sequences works from the attribute it began with...
                                           AttributeCase{"RunIntensityTwice", "\x1bI\x1bIa", 0x47},
                                           AttributeCase{"RunSetThenIntensity",
                                                         "\x1b"
                                                         "A\x1f\x1bIa",
                                                         0x47},
                                           AttributeCase{"RunBackgroundThenForeground",
                                                         "\x1b"
                                                         "B\x10\x1b"
                                                         "F\x02"
                                                         "a",
                                                         0x4A},
                                           // ...as moved by its own "+" and "-" ...
                                           AttributeCase{"RunPlusPlusIntensity", "\x1b+\x1b+\x1bIa", 0x59},
                                           AttributeCase{"RunMinusThenExchange", "\x1b-\x1bXa", 0x6C},
                                           // ...and a character between two sequences ends the run.
                                           AttributeCase{"TwoRuns", "\x1bIb\x1bIa", 0x4F},
                                           AttributeCase{"CursorMoveKeepsTheRun",
                                                         "\x1bI\x1b"
                                                         "C\x05\x1bIa",
                                                         0x47}),
                         testing::case_name);

TEST(HelpEscapes, AnAttributeStaysInForceOnTheFollowingLines) {
  HelpWindow window;
  window.render(
      {"\x1b"
       "A\x1e"
       "one\n",
       "two\n"});
  EXPECT_EQ(window.attr(1, 0), 0x1E);
  EXPECT_EQ(window.attr(1, 3), window_attr);  // blank cells keep the window's attribute
}

using EscapeCase = ControlCase;

class HelpEscapeSequences : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(HelpEscapeSequences, ActOnTheWindow) { expect_rendered(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, HelpEscapeSequences,
                         ::testing::Values(EscapeCase{"Column",
                                                      {"ab\x1b"
                                                       "C\x0aX"},
                                                      {"ab        X"},
                                                      0,
                                                      11},
                                           EscapeCase{"Row", {"ab\x1bR\x03X"}, {"ab", "", "", "  X"}, 3, 3},
                                           EscapeCase{"LastColumn",
                                                      {"\x1b"
                                                       "C\x4bX"},
                                                      {std::string(75, ' ') + "X", ""},
                                                      1,
                                                      0},
                                           EscapeCase{"ColumnOutsideIgnored",
                                                      {"ab\x1b"
                                                       "C\x4cX"},
                                                      {"abX"},
                                                      0,
                                                      3},
                                           EscapeCase{"RowOutsideIgnored", {"ab\x1bR\x15X"}, {"abX"}, 0, 3},
                                           EscapeCase{"Repeat",
                                                      {"\x1b"
                                                       "D*\x05!"},
                                                      {"*****!"},
                                                      0,
                                                      6},
                                           EscapeCase{"RepeatEscapeIsACharacter",
                                                      {"\x1b"
                                                       "D\x1b\x02"},
                                                      {"\x1b\x1b"},
                                                      0,
                                                      2},
                                           EscapeCase{"RepeatLineFeed",
                                                      {"a\x1b"
                                                       "D\n\x02"
                                                       "b"},
                                                      {"a", "", "b"},
                                                      2,
                                                      1},
                                           EscapeCase{"RepeatMost",
                                                      {"\x1b"
                                                       "D-\x7f"},
                                                      {std::string(76, '-'), std::string(51, '-')},
                                                      1,
                                                      51},
                                           EscapeCase{"RepeatNone",
                                                      {"\x1b"
                                                       "D-\x00"
                                                       "a"},
                                                      {""},
                                                      0,
                                                      0},  // the NUL hides the rest
                                           EscapeCase{"RepeatNegative",
                                                      {"\x1b"
                                                       "D-\x80"
                                                       "a"},
                                                      {"a"},
                                                      0,
                                                      1},
                                           EscapeCase{"EraseLine",
                                                      {"abcdef\n",
                                                       "ghijkl\x1b"
                                                       "C\x02\x1b"
                                                       "EL"},
                                                      {"abcdef", "gh"},
                                                      1,
                                                      2},
                                           EscapeCase{"EraseScreenBelow",
                                                      {"abcdef\n", "ghijkl\n",
                                                       "mnop\x1bR\x01\x1b"
                                                       "ES"},
                                                      {"abcdef", "ghij", ""},
                                                      1,
                                                      4},
                                           EscapeCase{"EraseWindow",
                                                      {"abc\n",
                                                       "def\x1b"
                                                       "EWX"},
                                                      {"X", ""},
                                                      0,
                                                      1},
                                           EscapeCase{"EraseUnknown",
                                                      {"ab\x1b"
                                                       "EQc"},
                                                      {"abc"},
                                                      0,
                                                      3},
                                           EscapeCase{"UnknownLetterIsText", {"a\x1bQb"}, {"aQb"}, 0, 3},
                                           EscapeCase{"CutOffAtTheEnd",
                                                      {"ab\x1b"
                                                       "A",
                                                       "cd\x1b",
                                                       "ef\x1b"
                                                       "D*"},
                                                      {"abcdef"},
                                                      0,
                                                      6},
                                           EscapeCase{"CutOffByACaret",
                                                      {"ab\x1b"
                                                       "A^x^y"},
                                                      {"abxy"},
                                                      0,
                                                      4}),
                         testing::case_name);

TEST(HelpEscapes, EraseLineUsesTheTextAttributeAndEraseWindowTheWindowAttribute) {
  HelpWindow line;
  line.render(
      {"\x1b"
       "A\x1f"
       "abc\x1b"
       "C\x01\x1b"
       "EL"});
  EXPECT_EQ(line.attr(0, 0), 0x1F);
  EXPECT_EQ(line.attr(0, 1), 0x1F);
  EXPECT_EQ(line.attr(0, 75), 0x1F);
  EXPECT_EQ(line.attr(1, 0), window_attr);

  HelpWindow screen;
  screen.render(
      {"\x1b"
       "A\x1f"
       "abc\x1b"
       "ES"});
  EXPECT_EQ(screen.attr(20, 75), 0x1F);

  HelpWindow all;
  all.render(
      {"\x1b"
       "A\x1f"
       "abc\x1b"
       "EW"});
  EXPECT_EQ(all.attr(0, 0), window_attr);
  EXPECT_EQ(all.state.text_attr, 0x1F);
}

TEST(HelpEscapes, ASequenceCutOffByTheEndOfItsTextChangesNothing) {
  HelpWindow window;
  window.render(
      {"ab\x1b"
       "A",
       "cd\x1b"
       "F",
       "ef\x1b"
       "D-",
       "gh\x1b"
       "C",
       "ij\x1b"
       "E",
       "kl"});
  EXPECT_EQ(window.row(0), pad("abcdefghijkl"));
  for (int column = 0; column < 12; ++column) EXPECT_EQ(window.attr(0, column), text_attr) << column;
}

// --- The selection among references ----------------------------------------

// Reading order: Mid (row 0), Lf and Rt (row 2), "Farther away" and more
// (row 4). Mid's middle is column 7; Lf's and Rt's middles (5 and 9) are
// equally near it. Below Rt (column 8, middle 9) the nearest middle is
// that of "Farther away" (column 0, middle 6), not that of more (column
// 14, middle 16), although more begins nearer.
const std::vector<std::string> reference_page = {
    "      ^Mid^\n", "no references here\n", "    ^Lf^  ^Rt^\n", "\n", "^Farther away^  ^more^\n",
};

struct SelectionCase {
  const char* name;
  std::vector<KeyCode> keys;  // Enter follows
  std::string chosen;
};

class HelpSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(HelpSelection, KeysMoveTheBar) {
  HelpWindow window;
  for (const KeyCode key : GetParam().keys) window.vm.press(key);
  window.vm.press(key::Enter);
  window.render(reference_page, [&](WindowKit& kit) {
    window.chosen = select_help_reference(kit, window.help, window.state.references, false, false);
    window.cursor_row = kit.window_row();
    window.cursor_column = kit.window_column();
  });
  ASSERT_NE(window.chosen, no_help_reference);
  const HelpReference& chosen = window.state.references[static_cast<std::size_t>(window.chosen)];
  EXPECT_EQ(chosen.text, GetParam().chosen);
  EXPECT_EQ(window.cursor_row, chosen.row);
  EXPECT_EQ(window.cursor_column, chosen.column);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpSelection,
    ::testing::Values(
        SelectionCase{"FirstReference", {}, "Mid"}, SelectionCase{"RightToTheNext", {key::Right}, "Lf"},
        SelectionCase{"RightThreeTimes", {key::Right, key::Right, key::Right}, "Farther away"},
        SelectionCase{"LeftFromTheFirstToTheLast", {key::Left}, "more"},
        SelectionCase{"RightFromTheLastToTheFirst", {key::End, key::Right}, "Mid"},
        SelectionCase{"End", {key::End}, "more"}, SelectionCase{"Home", {key::End, key::Home}, "Mid"},
        // Down to the nearest middle, the one on the right of two as near.
        SelectionCase{"DownToTheNearestMiddle", {key::Down}, "Rt"},
        SelectionCase{"DownTwice", {key::Down, key::Down}, "Farther away"},
        SelectionCase{"DownBelowTheLastRowToTheTopRow", {key::End, key::Down}, "Mid"},
        SelectionCase{"UpAboveTheTopRowToTheBottomRow", {key::Up}, "Farther away"},
        SelectionCase{"UpToTheTopRow", {key::Right, key::Up}, "Mid"},
        SelectionCase{"UpNotBackToWhereItCameFrom", {key::Down, key::Down, key::Up}, "Lf"},
        SelectionCase{"Letter", {'m'}, "more"}, SelectionCase{"SameLetterAgainGoesRound", {'m', 'M'}, "Mid"},
        SelectionCase{"LetterOfTheSecondRow", {'r'}, "Rt"}, SelectionCase{"CapitalLetter", {'F'}, "Farther away"},
        SelectionCase{"LetterWithoutAReference", {'z'}, "Mid"},
        SelectionCase{"PageAndFunctionKeysDoNothing", {key::PgUp, key::PgDn, key::F1, key::F10, key::Right}, "Lf"}),
    testing::case_name);

TEST(HelpSelection, ReferencesAreDrawnInTheSelectionAttributeAndTheBarInTheBarAttribute) {
  HelpWindow window;
  window.vm.press(key::Right);
  window.render(reference_page, [&](WindowKit& kit) {
    window.help.selection_attr = 0x1F;
    window.help.bar_attr = 0x70;
    window.chosen = select_help_reference(kit, window.help, window.state.references, false, false);
  });
  EXPECT_EQ(window.attr(0, 6), 0x1F);  // Mid, left by the bar
  EXPECT_EQ(window.attr(0, 8), 0x1F);
  EXPECT_EQ(window.attr(2, 4), 0x70);  // Lf, under the bar
  EXPECT_EQ(window.attr(2, 5), 0x70);
  EXPECT_EQ(window.attr(2, 6), text_attr);
  EXPECT_EQ(window.attr(4, 6), 0x1F);
  EXPECT_EQ(window.attr(1, 0), text_attr);
}

struct EndingCase {
  const char* name;
  bool previous_page;
  bool next_page;
  KeyCode key;
  std::vector<KeyCode> queued;  // what waits in the key queue afterwards
};

class HelpSelectionEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(HelpSelectionEnding, PageKeysAndEscEndItThroughTheKeyQueue) {
  HelpWindow window;
  window.vm.press(GetParam().key);
  window.vm.press(key::Enter);
  window.render(reference_page, [&](WindowKit& kit) {
    window.chosen = select_help_reference(kit, window.help, window.state.references, GetParam().previous_page,
                                          GetParam().next_page);
    window.hot_keys_after = kit.hot_key_count();
    while (kit.key_queued()) window.queued_after.push_back(kit.read_key());
  });
  EXPECT_EQ(window.chosen, GetParam().queued.empty() ? 0 : no_help_reference);
  EXPECT_EQ(window.queued_after, GetParam().queued);
  EXPECT_EQ(window.hot_keys_after, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpSelectionEnding,
                         ::testing::Values(EndingCase{"Esc", false, false, key::Esc, {key::Esc}},
                                           EndingCase{"PgDnWithANextPage", false, true, key::PgDn, {key::PgDn}},
                                           EndingCase{"PgUpWithAPreviousPage", true, false, key::PgUp, {key::PgUp}},
                                           EndingCase{"PgDnOnTheLastPage", true, false, key::PgDn, {}},
                                           EndingCase{"PgUpOnTheFirstPage", false, true, key::PgUp, {}}),
                         testing::case_name);

TEST(HelpSelection, TheMouseMovesTheBarAndItsButtonsChooseOrEnd) {
  HelpWindow window;
  window.vm.move_mouse(5, 0);  // down
  window.vm.release_mouse_button(0);
  window.render(reference_page, [&](WindowKit& kit) {
    window.chosen = select_help_reference(kit, window.help, window.state.references, false, false);
  });
  ASSERT_NE(window.chosen, no_help_reference);
  EXPECT_EQ(window.state.references[static_cast<std::size_t>(window.chosen)].text, "Rt");

  HelpWindow ending;
  ending.vm.release_mouse_button(1);
  ending.render(reference_page, [&](WindowKit& kit) {
    ending.chosen = select_help_reference(kit, ending.help, ending.state.references, false, false);
    while (kit.key_queued()) ending.queued_after.push_back(kit.read_key());
  });
  EXPECT_EQ(ending.chosen, no_help_reference);
  EXPECT_EQ(ending.queued_after, std::vector<KeyCode>{key::Esc});
}

}  // namespace
}  // namespace tl
