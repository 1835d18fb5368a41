// The information pages in a real terminal: the background with its
// colours, the page windows as PgUp and PgDn turn them, and Esc.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

namespace {

using e2e::slurp;

using e2e::glyphs;
using e2e::TmuxTerminal;
namespace fs = std::filesystem;

using namespace e2e::xterm_colour;

const std::string page_1_title = "     PATH  Information                Page  1     ";

class InfoPagesInTerminal : public e2e::InTerminal {};

TEST_F(InfoPagesInTerminal, BackgroundPagesAndEsc) {
  TmuxTerminal terminal;
  terminal.start_tl("/info");
  const std::string footer = glyphs("\x18\x19 PgUp PgDn     [ESC] Exits");
  ASSERT_TRUE(terminal.wait_for_text(footer));

  // The background: the footer on the bottom bar in black on light grey, the
  // striped field in blue crosses, a stripe beginning at column 3 of row 3.
  EXPECT_EQ(terminal.row_text(23).find(footer), glyphs(std::string(26, '\xDB')).size());
  auto screen = terminal.cells();
  for (int column = 26; column < 54; ++column) {
    EXPECT_EQ(screen[23][column].foreground, black) << column;
    EXPECT_EQ(screen[23][column].background, light_grey) << column;
  }
  EXPECT_EQ(screen[23][25].glyph, "█");
  EXPECT_EQ(screen[3][2].glyph, "┼");
  EXPECT_EQ(screen[3][2].foreground, blue);
  EXPECT_EQ(screen[3][3].foreground, light_blue);
  EXPECT_EQ(screen[3][6].foreground, white);
  EXPECT_EQ(screen[3][6].background, black);

  // PgUp: page 1 at rows 7 to 16, its title between two light vertical lines.
  terminal.send_keys({"PageUp"});
  ASSERT_TRUE(terminal.wait_for_text(page_1_title));
  EXPECT_EQ(terminal.row_text(7), glyphs("\xD6" + std::string(13, '\xC4') + "\xB3" + page_1_title + "\xB3" +
                                         std::string(13, '\xC4') + "\xB7"));
  EXPECT_EQ(terminal.row_text(16), glyphs("\xD3" + std::string(78, '\xC4') + "\xBD"));
  EXPECT_EQ(terminal.row_text(8).substr(0, glyphs("\xBA   The SET and PATH").size()),
            glyphs("\xBA   The SET and PATH"));
  screen = terminal.cells();
  EXPECT_EQ(screen[7][0].foreground, yellow);
  EXPECT_EQ(screen[7][0].background, blue);
  EXPECT_EQ(screen[7][14].foreground, light_green);
  EXPECT_EQ(screen[7][14].background, blue);
  EXPECT_EQ(screen[8][4].foreground, white);
  EXPECT_EQ(screen[8][4].background, blue);
  EXPECT_EQ(screen[6][1].glyph, "┼");
  EXPECT_EQ(screen[17][1].glyph, "┼");

  // PgDn from page 1: page 15, over the footer.
  terminal.send_keys({"PageDown"});
  ASSERT_TRUE(terminal.wait_for_text("Page 15"));
  EXPECT_NE(terminal.row_text(0).find("Page 15"), std::string::npos);
  EXPECT_EQ(terminal.row_text(23), glyphs("\xD3" + std::string(78, '\xC4') + "\xBD"));

  // PgUp twice: page 1, then page 2; the footer is back.
  terminal.send_keys({"PageUp"});
  ASSERT_TRUE(terminal.wait_for_text(page_1_title));
  terminal.send_keys({"PageUp"});
  ASSERT_TRUE(terminal.wait_for_text("Page  2"));
  EXPECT_NE(terminal.row_text(7).find("Page  2"), std::string::npos);
  EXPECT_NE(terminal.row_text(23).find(footer), std::string::npos);

  // Esc: the screen is cleared, the run ends with 0 and do.bat holds "@exit".
  terminal.send_keys({"Escape"});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).rfind("$ ", 0) == 0; }));
  EXPECT_EQ(terminal.screen_text().find("Information"), std::string::npos);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
  EXPECT_TRUE(terminal.cursor_visible());
}

}  // namespace
