#include "host/posix/screen.h"

#include <gtest/gtest.h>

#include "host/shared/code_page_437.h"

namespace tl {
namespace {

class TerminalScreenTest : public ::testing::Test {
 protected:
  TerminalOutput output{-1};
  TerminalScreen screen{output};
  std::string present() {
    screen.present();
    return output.take_unwritten();
  }
};

TEST_F(TerminalScreenTest, UndrawnScreenSendsNothing) { EXPECT_EQ(present(), ""); }

TEST_F(TerminalScreenTest, OnlyChangedCellsAreSentWithTheirColours) {
  screen.put(6, 2, 0xD5, 0x1E);
  screen.put(6, 3, 0xCD, 0x1E);
  screen.put(6, 4, 0xCD, 0x1E);
  screen.put(7, 2, 0xB3, 0x9C);
  // The cursor was never placed: the terminal's own is saved and restored.
  EXPECT_EQ(present(),
            "\x1b"
            "7\x1b[7;3H\x1b[0;93;44m╒══\x1b[8;3H\x1b[91;5m│\x1b"
            "8");
  EXPECT_EQ(present(), "") << "nothing changed since";
  screen.put(6, 4, 0xCD, 0x1E);
  EXPECT_EQ(present(), "") << "the same cell again is no change";
  screen.put(6, 4, 'x', 0x1E);
  EXPECT_EQ(present(),
            "\x1b"
            "7\x1b[7;5H\x1b[93;25mx\x1b"
            "8");
}

TEST_F(TerminalScreenTest, ShortMovesOnTheSameRowUseTheColumnOnly) {
  screen.set_cursor(0, 0);
  screen.put(3, 1, 'a', 0x07);
  screen.put(3, 9, 'b', 0x07);
  EXPECT_EQ(present(), "\x1b[4;2H\x1b[0;37;40ma\x1b[10Gb\x1b[1;1H");
}

TEST_F(TerminalScreenTest, ControlBytesAreDrawnAsGlyphs) {
  screen.set_cursor(0, 0);
  screen.put(0, 0, 0x1B, 0x07);
  screen.put(0, 1, 0x07, 0x07);
  screen.put(0, 2, 0x00, 0x07);
  screen.put(0, 3, 0x7F, 0x07);
  const std::string bytes = present();
  EXPECT_NE(bytes.find("←• ⌂"), std::string::npos);
  EXPECT_EQ(bytes.find('\a'), std::string::npos);
}

TEST_F(TerminalScreenTest, CursorIsPlacedShapedAndHidden) {
  screen.set_cursor(23, 1);
  EXPECT_EQ(present(), "\x1b[24;2H");
  screen.set_cursor_shape(CursorShape::Block);
  EXPECT_EQ(present(), "\x1b[1 q");
  screen.set_cursor_shape(CursorShape::Hidden);
  EXPECT_EQ(present(), "\x1b[?25l");
  screen.set_cursor_shape(CursorShape::Normal);
  screen.set_cursor(2, 2);
  EXPECT_EQ(present(), "\x1b[?25h\x1b[3 q\x1b[3;3H");
  EXPECT_EQ(screen.cursor_restore(), "\x1b[0 q");
}

TEST_F(TerminalScreenTest, CellGivenBackToTheTerminalBecomesABlank) {
  screen.set_cursor(0, 0);
  const Cell before = screen.cell(5, 5);
  screen.put(5, 5, 'w', 0x4E);
  present();
  screen.put_cell(5, 5, before);  // a window closed over it
  EXPECT_EQ(present(), "\x1b[6;6H\x1b[39;49m \x1b[1;1H");
}

TEST_F(TerminalScreenTest, AfterAClearOnlyTheDifferenceIsSent) {
  screen.put(1, 1, 'z', 0x70);
  present();
  screen.cleared();
  screen.put(0, 0, ' ', 0x07);
  EXPECT_EQ(present(),
            "\x1b"
            "7\x1b[37;40m \x1b"
            "8")
      << "the cleared terminal's cursor is at the top left";
  screen.stream_written();
  screen.put(2, 0, 'q', 0x07);
  EXPECT_EQ(present().substr(0, 2),
            "\x1b"
            "7")
      << "after a stream the cursor is the terminal's again";
}

TEST_F(TerminalScreenTest, ATerminalTooSmallShowsOneLineAndThenEveryCellAgain) {
  screen.set_cursor(3, 4);
  screen.put(4, 4, 'r', 0x07);
  screen.set_cursor_shape(CursorShape::Block);
  present();
  const struct {
    int rows, columns;
    std::string line;
  } cases[] = {
      {20, 60, "Trelvane needs 80x24 (this is 60x20)"},
      {23, 80, "Trelvane needs 80x24 (this is 80x23)"},
      {25, 79, "Trelvane needs 80x24 (this is 79x25)"},
      {25, 12, "Trelvane nee"},
  };
  std::string hide = "\x1b[?25l";  // once
  for (const auto& c : cases) {
    screen.terminal_resized(c.rows, c.columns);
    screen.put(5, 5, 's', 0x07);
    EXPECT_EQ(present(), "\x1b[0m\x1b[H\x1b[2J" + c.line + hide) << c.rows << " x " << c.columns;
    hide.clear();
    screen.put(5, 6, 't', 0x07);
    EXPECT_EQ(present(), "") << "no cell is drawn while the lines would wrap and scroll";
  }
  screen.terminal_resized(30, 100);
  // Cleared, the cursor shown and its shape put back, every drawn cell.
  EXPECT_EQ(present(), "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[0 q\x1b[5;5H\x1b[37;40mr\x1b[6;6Hst\x1b[1 q\x1b[4;5H");
  EXPECT_EQ(present(), "");
}

TEST_F(TerminalScreenTest, AScreenFirstDrawnWhileTheTerminalIsTooSmallShowsTheLine) {
  screen.set_terminal_size(24, 80);
  screen.terminal_resized(24, 70);
  screen.put(3, 3, 'q', 0x1E);
  EXPECT_EQ(present(), "\x1b[0m\x1b[H\x1b[2JTrelvane needs 80x24 (this is 70x24)\x1b[?25l");
  screen.terminal_resized(24, 80);
  EXPECT_EQ(present(),
            "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b"
            "7\x1b[4;4H\x1b[93;44mq\x1b"
            "8")
      << "cleared, and the cell shown once the terminal is large enough";
}

TEST_F(TerminalScreenTest, TwentyFourRowsShowRowsOneTo24WhileTheCursorIsOnRow24) {
  screen.set_terminal_size(24, 80);
  screen.set_cursor(23, 0);
  screen.put(0, 0, 'a', 0x07);
  screen.put(24, 0, 'z', 0x07);
  EXPECT_EQ(present(), "\x1b[1;1H\x1b[0;37;40ma\x1b[24;1H") << "rows 0 to 23; row 24 is not sent";
  screen.set_cursor(24, 3);
  EXPECT_EQ(present(), "\x1b[0m\x1b[H\x1b[2J\x1b[24;1H\x1b[37;40mz\x1b[4G") << "the whole screen again, a row higher";
  screen.set_cursor(10, 3);
  EXPECT_EQ(present(), "\x1b[0m\x1b[H\x1b[2J\x1b[37;40ma\x1b[11;4H") << "and back";
}

TEST_F(TerminalScreenTest, RepaintAfterAStopHidesTheCursorAgain) {
  screen.set_cursor(0, 0);
  screen.put(0, 1, 'h', 0x07);
  screen.set_cursor_shape(CursorShape::Hidden);
  present();
  screen.repaint();
  EXPECT_EQ(present(), "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[2G\x1b[37;40mh\x1b[?25l\x1b[1G");
}

TEST_F(TerminalScreenTest, WhatTheConsoleWroteAfterAClearIsNotRepainted) {
  screen.put(1, 1, 'z', 0x70);
  present();
  screen.cleared();
  screen.stream_written();  // "Could Not Open Configuration ..press any key"
  screen.repaint();
  EXPECT_EQ(present(), "");
}

TEST(CodePage437, EveryByteHasAGlyphAndTheTableRoundTrips) {
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = cp437_glyph(static_cast<std::uint8_t>(byte));
    EXPECT_GE(glyph, 0x20u) << byte;
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << byte;
    EXPECT_EQ(cp437_byte(glyph), byte) << byte;
  }
  EXPECT_EQ(cp437_glyph(0), U' ');
  std::string utf8;
  append_utf8(utf8, cp437_glyph(0xDB));
  EXPECT_EQ(utf8, "█");
}

}  // namespace
}  // namespace tl
