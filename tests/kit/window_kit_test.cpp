#include "kit/window_kit.h"

#include <gtest/gtest.h>

#include "host/virtual/machine.h"
#include "support/picture.h"

namespace tl {
namespace {

using testing::repeated;

class WindowKitTest : public ::testing::Test {
 protected:
  VirtualMachine vm;
  WindowKit kit{vm};
};

TEST_F(WindowKitTest, WindowDrawsItsFrameAndBlankInteriorAndGivesTheCellsBack) {
  vm.screen.fill(0, 0, 24, 79, '.', 0x07);
  vm.screen.set_cursor(20, 20);
  ASSERT_TRUE(kit.open_window(Rect{2, 7, 20, 72}, BorderStyle::SingleLine, 0x04, 0x00));
  // The window and a cell of what is around it on every side.
  std::vector<std::string> expected{repeated(".", 68), ".┌" + repeated("─", 64) + "┐."};
  for (int row = 3; row < 20; ++row) expected.push_back(".│" + repeated(" ", 64) + "│.");
  expected.push_back(".└" + repeated("─", 64) + "┘.");
  expected.push_back(repeated(".", 68));
  EXPECT_EQ(vm.screen.picture(1, 6, 21, 73), expected);
  EXPECT_EQ(vm.screen.attr(2, 7), 0x04);
  EXPECT_EQ(vm.screen.attr(3, 8), 0x00);
  EXPECT_EQ(vm.screen.cursor_row(), 3);
  EXPECT_EQ(vm.screen.cursor_column(), 8);

  EXPECT_TRUE(kit.close_window());
  for (int row = 0; row < 25; ++row) EXPECT_EQ(vm.screen.text(row), std::string(80, '.'));
  EXPECT_EQ(vm.screen.cursor_row(), 20);
  EXPECT_FALSE(kit.has_window());
}

TEST_F(WindowKitTest, EveryBorderStyleUsesItsCharacters) {
  const struct {
    BorderStyle style;
    std::string top, side, bottom;  // a row of the frame, 10 cells
  } frames[] = {
      {BorderStyle::SingleLine, "┌────────┐", "│        │", "└────────┘"},
      {BorderStyle::DoubleLine, "╔════════╗", "║        ║", "╚════════╝"},
      {BorderStyle::DoubleVertical, "╓────────╖", "║        ║", "╙────────╜"},
      {BorderStyle::DoubleHorizontal, "╒════════╕", "│        │", "╘════════╛"},
      {BorderStyle::HalfBlocks, "▄▄▄▄▄▄▄▄▄▄", "▌        ▐", "▀▀▀▀▀▀▀▀▀▀"},
  };
  for (const auto& frame : frames) {
    ASSERT_TRUE(kit.open_window(Rect{0, 0, 4, 9}, frame.style, 0x1E, 0x1F));
    EXPECT_EQ(vm.screen.picture(0, 0, 4, 9),
              (std::vector<std::string>{frame.top, frame.side, frame.side, frame.side, frame.bottom}))
        << static_cast<int>(frame.style);
    kit.close_window();
  }
}

TEST_F(WindowKitTest, BadStyleOrRectangleFails) {
  EXPECT_FALSE(kit.open_window(Rect{0, 0, 5, 5}, static_cast<BorderStyle>(6), 0, 0));
  EXPECT_FALSE(kit.open_window(Rect{0, 0, 5, 5}, static_cast<BorderStyle>(-1), 0, 0));
  EXPECT_FALSE(kit.open_window(Rect{0, 0, 1, 5}, BorderStyle::SingleLine, 0, 0))
      << "no room for an interior inside the frame";
  EXPECT_FALSE(kit.open_window(Rect{0, 0, 24, 80}, BorderStyle::SingleLine, 0, 0)) << "off the screen";
  EXPECT_FALSE(kit.open_window(Rect{10, 10, 9, 20}, BorderStyle::None, 0, 0));
  EXPECT_FALSE(kit.has_window());
  EXPECT_TRUE(kit.open_window(Rect{7, 3, 7, 3}, BorderStyle::None, 0x1B, 0x1B)) << "one cell, no frame";
  EXPECT_EQ(kit.interior().top, 7);
  EXPECT_FALSE(kit.set_title("x", TitlePosition::Centred, 0x1A)) << "a window without a frame has no title";
}

TEST_F(WindowKitTest, TitlePositions) {
  ASSERT_TRUE(kit.open_window(Rect{10, 3, 14, 77}, BorderStyle::DoubleLine, 0x7B, 0x7B));
  const std::string title = "[ Edit Current Path          [F10] Save & Exit ]";
  kit.set_title(title, TitlePosition::Centred, 0x1A);
  EXPECT_EQ(vm.screen.glyphs(10, 3, 75), "╔" + repeated("═", 12) + title + repeated("═", 13) + "╗");
  EXPECT_EQ(vm.screen.attr(10, 16), 0x1A);

  ASSERT_TRUE(kit.open_window(Rect{0, 0, 2, 11}, BorderStyle::SingleLine, 0x07, 0x07));
  kit.set_title("ab", TitlePosition::Left, 0x70);
  EXPECT_EQ(vm.screen.text(0, 1, 2), "ab");
  kit.set_title("cd", TitlePosition::Right, 0x70);
  EXPECT_EQ(vm.screen.text(0, 9, 2), "cd");
  kit.set_title("0123456789ABCDEF", TitlePosition::Centred, 0x70);
  EXPECT_EQ(vm.screen.glyphs(0, 0, 12), "┌0123456789┐") << "cut to the inner width";
}

TEST_F(WindowKitTest, WindowOutputWrapsAndScrolls) {
  ASSERT_TRUE(kit.open_window(Rect{0, 0, 4, 11}, BorderStyle::SingleLine, 0x1E, 0x1F));  // 3 rows of 10
  kit.window_print("0123456789AB\nline2\nline3\nline4");
  EXPECT_EQ(vm.screen.picture(0, 0, 4, 11), (std::vector<std::string>{
                                                "┌──────────┐",
                                                "│line2     │",
                                                "│line3     │",
                                                "│line4     │",
                                                "└──────────┘",
                                            }))
      << "the interior scrolls, the frame does not";
  EXPECT_EQ(vm.screen.attr(3, 1), 0x1F);
  EXPECT_EQ(kit.window_row(), 2);
  EXPECT_EQ(kit.window_column(), 5);
}

TEST_F(WindowKitTest, FullRowWrapsBeforeTheLineFeed) {
  ASSERT_TRUE(kit.open_window(Rect{0, 0, 5, 11}, BorderStyle::SingleLine, 0x1E, 0x1F));
  kit.window_print("0123456789\nnext");
  EXPECT_EQ(vm.screen.text(1, 1, 10), "0123456789");
  EXPECT_EQ(vm.screen.text(2, 1, 10), std::string(10, ' '));
  EXPECT_EQ(vm.screen.text(3, 1, 4), "next");
}

TEST_F(WindowKitTest, WindowOutputTakesAtMost255CharactersACall) {
  ASSERT_TRUE(kit.open_window(Rect{0, 0, 24, 79}, BorderStyle::None, 0x07, 0x07));
  kit.window_print(std::string(300, 'x'));
  EXPECT_EQ(kit.window_row(), 3);
  EXPECT_EQ(kit.window_column(), 15);
}

TEST_F(WindowKitTest, AbsolutePrintGoesOnInTheNextRowAndNeverLeavesTheScreen) {
  vm.screen.set_cursor(9, 9);
  kit.print_at(3, 78, 0x0E, "abcd");
  EXPECT_EQ(vm.screen.text(3, 78, 2), "ab");
  EXPECT_EQ(vm.screen.text(4, 0, 2), "cd");
  kit.print_at(24, 78, 0x0E, "wxyz");
  EXPECT_EQ(vm.screen.text(24, 78, 2), "wx");
  EXPECT_EQ(vm.screen.text(0, 0, 2), "  ") << "nothing wraps to the top";
  kit.print_char_at(25, 0, 0x0E, 'q');
  kit.print_char_at(0, -1, 0x0E, 'q');
  kit.fill(20, 70, 30, 90, 0xB1, 0x01);
  EXPECT_EQ(vm.screen.character(24, 79), 0xB1);
  EXPECT_EQ(vm.screen.cursor_row(), 9) << "absolute printing leaves the cursor";
}

TEST_F(WindowKitTest, HotKeysRunInsteadOfBeingDelivered) {
  int runs = 0;
  kit.bind_hot_key(key::F1, [&] {
    ++runs;
    kit.set_cursor(0, 0);
    kit.set_cursor_shape(CursorShape::Hidden);
  });
  kit.bind_hot_key(key::F1, [&] { runs += 10; });  // the newer routine, one entry
  EXPECT_EQ(kit.hot_key_count(), 1u);
  kit.set_cursor(7, 7);
  vm.press({key::F1, key::Enter});
  EXPECT_EQ(kit.read_key(), key::Enter);
  EXPECT_EQ(runs, 10);

  kit.bind_hot_key(key::F2, [&] {
    kit.set_cursor(1, 1);
    kit.set_cursor_shape(CursorShape::Block);
  });
  vm.press({key::F2, key::Esc});
  EXPECT_EQ(kit.read_key(), key::Esc);
  EXPECT_EQ(vm.screen.cursor_row(), 7) << "position and shape come back after the routine";
  EXPECT_EQ(vm.screen.cursor_shape(), CursorShape::Normal);
}

TEST_F(WindowKitTest, HotKeyTableSetAsideAndPutBack) {
  kit.bind_hot_key(key::F1, [] {});
  kit.set_hot_keys_aside();
  EXPECT_FALSE(kit.hot_key_bound(key::F1));
  kit.bind_hot_key(key::PgUp, [] {});
  vm.press(key::F1);
  EXPECT_EQ(kit.read_key(), key::F1) << "an ordinary key while the table is aside";
  kit.restore_hot_keys();
  EXPECT_TRUE(kit.hot_key_bound(key::F1));
  EXPECT_FALSE(kit.hot_key_bound(key::PgUp)) << "what was bound meanwhile is discarded";
}

TEST_F(WindowKitTest, QueuedKeysComeFirstAndSkipHotKeys) {
  int runs = 0;
  kit.bind_hot_key(key::Esc, [&] { ++runs; });
  vm.press(key::Enter);
  kit.queue_key(key::Esc);
  kit.queue_key(key::PgDn);
  EXPECT_EQ(kit.read_key(), key::Esc);
  EXPECT_EQ(kit.read_key(), key::PgDn);
  EXPECT_EQ(kit.read_key(), key::Enter);
  EXPECT_EQ(runs, 0);
}

TEST_F(WindowKitTest, MouseModeOneGivesArrowsAndButtons) {
  kit.mouse_init();
  kit.set_mouse_mode(MouseMode::Keys);
  EXPECT_TRUE(vm.keyboard.mouse_reporting);
  struct Move {
    int rows, columns;
    KeyCode key;
  };
  for (const Move move : {Move{-2, 0, key::Up}, Move{2, 0, key::Down}, Move{0, -4, key::Left}, Move{0, 4, key::Right},
                          Move{-2, 10, key::Up}, Move{1, 3, 0}}) {
    SCOPED_TRACE(move.rows * 100 + move.columns);
    vm.move_mouse(move.rows, move.columns);
    if (move.key == 0) {
      vm.press(key::Tab);  // a move inside the band gives nothing
      EXPECT_EQ(kit.read_key(), key::Tab);
    } else {
      EXPECT_EQ(kit.read_key(), move.key);
    }
  }
  vm.release_mouse_button(0);
  EXPECT_EQ(kit.read_key(), key::Enter);
  vm.release_mouse_button(1);
  EXPECT_EQ(kit.read_key(), key::Esc);
}

TEST_F(WindowKitTest, WithoutMouseSetUpTheMouseGivesNothing) {
  kit.set_mouse_mode(MouseMode::Keys);
  vm.move_mouse(5, 0);
  vm.release_mouse_button(0);
  vm.press(key::Tab);
  EXPECT_EQ(kit.read_key(), key::Tab);
  EXPECT_FALSE(vm.keyboard.mouse_reporting);
}

TEST_F(WindowKitTest, WaitKeyEmptiesTheBufferAndCountsTheMouseOnlyByItsButtons) {
  kit.mouse_init();
  kit.set_mouse_mode(MouseMode::Keys);
  vm.press({key::Down, key::Down});
  vm.keyboard.flush();
  EXPECT_TRUE(vm.keyboard.script.empty());
  vm.move_mouse(5, 0);
  vm.release_mouse_button(1);
  EXPECT_EQ(kit.wait_key(), key::Esc);
}

TEST_F(WindowKitTest, ClosingAllWindowsGivesTheWholeScreenBack) {
  vm.screen.fill(0, 0, 24, 79, '#', 0x07);
  kit.open_window(Rect{1, 1, 23, 78}, BorderStyle::SingleLine, 0x4E, 0x4E);
  kit.open_window(Rect{5, 5, 10, 30}, BorderStyle::DoubleVertical, 0x1E, 0x1F);
  kit.window_print("text");
  kit.close_all_windows();
  for (int row = 0; row < 25; ++row) EXPECT_EQ(vm.screen.text(row), std::string(80, '#'));
}

}  // namespace
}  // namespace tl
