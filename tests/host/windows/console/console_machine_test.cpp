// The console machine on a real console (wine's, in a terminal): what the
// screen writes is read back from the console's cells, keys and mouse events
// are put into the console's input as a user's would arrive, and the console
// is checked to be as it was after the machine is done.

#include "host/windows/machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/shared/code_page_437.h"
#include "kit/window_kit.h"

namespace tl {
namespace {

HANDLE console_output() {
  static const HANDLE handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
  return handle;
}

HANDLE console_input() {
  static const HANDLE handle = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
  return handle;
}

struct ConsoleCell {
  wchar_t character;
  WORD attributes;
  bool operator==(const ConsoleCell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ConsoleCell& cell) {
  return out << "U+" << std::hex << static_cast<unsigned>(cell.character) << "/" << cell.attributes << std::dec;
}

ConsoleWindow window() {
  ConsoleWindow found;
  console_window(console_output(), found);
  return found;
}

// A cell of the DOS screen: the window's top-left 80 x 25.
ConsoleCell cell_at(int row, int column) {
  const ConsoleWindow shown = window();
  CHAR_INFO cell{};
  SMALL_RECT region{static_cast<SHORT>(shown.left + column), static_cast<SHORT>(shown.top + row),
                    static_cast<SHORT>(shown.left + column), static_cast<SHORT>(shown.top + row)};
  ReadConsoleOutputW(console_output(), &cell, COORD{1, 1}, COORD{0, 0}, &region);
  return {cell.Char.UnicodeChar, cell.Attributes};
}

void put_cell(int row, int column, ConsoleCell wanted) {
  const ConsoleWindow shown = window();
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = wanted.character;
  cell.Attributes = wanted.attributes;
  SMALL_RECT region{static_cast<SHORT>(shown.left + column), static_cast<SHORT>(shown.top + row),
                    static_cast<SHORT>(shown.left + column), static_cast<SHORT>(shown.top + row)};
  WriteConsoleOutputW(console_output(), &cell, COORD{1, 1}, COORD{0, 0}, &region);
}

// The console as the test found it: every DOS cell blank in 0x07.
void blank_console() {
  const ConsoleWindow shown = window();
  DWORD done = 0;
  for (int row = 0; row < 25; ++row) {
    const COORD at{static_cast<SHORT>(shown.left), static_cast<SHORT>(shown.top + row)};
    FillConsoleOutputCharacterW(console_output(), L' ', 80, at, &done);
    FillConsoleOutputAttribute(console_output(), 0x07, 80, at, &done);
  }
  SetConsoleTextAttribute(console_output(), 0x07);
  SetConsoleCursorPosition(console_output(), COORD{static_cast<SHORT>(shown.left), static_cast<SHORT>(shown.top)});
}

INPUT_RECORD key_event(WORD virtual_key, WORD scan, wchar_t character, DWORD control = 0, bool down = true) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.wVirtualScanCode = scan;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = control;
  return record;
}

INPUT_RECORD mouse_event(int row, int column, DWORD buttons, DWORD flags = MOUSE_MOVED) {
  const ConsoleWindow shown = window();
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwMousePosition =
      COORD{static_cast<SHORT>(shown.left + column), static_cast<SHORT>(shown.top + row)};
  record.Event.MouseEvent.dwButtonState = buttons;
  record.Event.MouseEvent.dwEventFlags = flags;
  return record;
}

void send(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(console_input(), records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());
}

DWORD input_mode() {
  DWORD mode = 0;
  GetConsoleMode(console_input(), &mode);
  return mode;
}

class ConsoleMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(console_output(), INVALID_HANDLE_VALUE) << "the tests need a console";
    FlushConsoleInputBuffer(console_input());
    blank_console();
  }
};

TEST_F(ConsoleMachineTest, ScreenWritesTheCellsAsGlyphsAndAttributes) {
  ConsoleMachine machine;
  ASSERT_TRUE(machine.has_console());
  Screen& screen = machine.screen();
  screen.put(6, 2, 0xD5, 0x1E);
  screen.put(6, 3, 0xCD, 0x1E);
  screen.put(7, 2, 0xB3, 0x9C);  // bit 7 as it stands: the console's bright background
  screen.put(24, 79, 'z', 0x4F);
  screen.present();
  EXPECT_EQ(cell_at(6, 2), (ConsoleCell{0x2552, 0x1E}));
  EXPECT_EQ(cell_at(6, 3), (ConsoleCell{0x2550, 0x1E}));
  EXPECT_EQ(cell_at(7, 2), (ConsoleCell{0x2502, 0x9C}));
  EXPECT_EQ(cell_at(24, 79), (ConsoleCell{L'z', 0x4F}));
  EXPECT_EQ(cell_at(6, 4), (ConsoleCell{L' ', 0x07})) << "a cell never drawn stays as it was";
}

TEST_F(ConsoleMachineTest, UpdateWritesOnlyTheRectangleOfChangedCells) {
  ConsoleMachine machine;
  Screen& screen = machine.screen();
  screen.fill(3, 10, 5, 20, 0xB1, 0x17);
  screen.present();
  // Another writer changes cells the program drew and cells it never drew;
  // an update that changes one cell leaves them alone.
  put_cell(3, 10, {L'X', 0x70});
  put_cell(20, 0, {L'Y', 0x70});
  screen.put(5, 20, 'a', 0x17);
  screen.present();
  EXPECT_EQ(cell_at(5, 20), (ConsoleCell{L'a', 0x17}));
  EXPECT_EQ(cell_at(3, 10), (ConsoleCell{L'X', 0x70}));
  EXPECT_EQ(cell_at(20, 0), (ConsoleCell{L'Y', 0x70}));
}

TEST_F(ConsoleMachineTest, ClosedWindowGivesBackWhatTheConsoleShowedBeneath) {
  put_cell(10, 10, {L'H', 0x2F});
  ConsoleMachine machine;
  WindowKit kit(machine);
  ASSERT_TRUE(kit.open_window(Rect{9, 9, 11, 11}, BorderStyle::SingleLine, 0x1E, 0x1E));
  machine.screen().present();
  EXPECT_EQ(cell_at(10, 10), (ConsoleCell{L' ', 0x1E}));
  kit.close_window();
  machine.screen().present();
  EXPECT_EQ(cell_at(10, 10), (ConsoleCell{L'H', 0x2F})) << "the host's cell, as it was";
  EXPECT_EQ(cell_at(9, 9), (ConsoleCell{L' ', 0x07}));
}

// Console and standard output write into the same cells as the screen, as
// into DOS's video memory: an update after them keeps their text, and a
// window closed over it gives it back.
TEST_F(ConsoleMachineTest, StreamTextStaysOnTheScreen) {
  ConsoleMachine machine;
  WindowKit kit(machine);
  machine.screen().put(0, 5, 'x', 0x1E);
  machine.screen().present();
  machine.console().clear_screen();
  machine.console().write("\n\r stream");
  machine.screen().present();
  EXPECT_EQ(cell_at(1, 1), (ConsoleCell{L's', 0x07}));
  ASSERT_TRUE(kit.open_window(Rect{0, 0, 3, 10}, BorderStyle::SingleLine, 0x4E, 0x4E));
  machine.screen().present();
  EXPECT_EQ(cell_at(1, 1), (ConsoleCell{L' ', 0x4E}));
  kit.close_window();
  machine.screen().present();
  EXPECT_EQ(cell_at(1, 1), (ConsoleCell{L's', 0x07}));
  EXPECT_EQ(cell_at(0, 5), (ConsoleCell{L' ', 0x07})) << "cleared";
}

TEST_F(ConsoleMachineTest, CursorIsPlacedAndShapedAndGivenBack) {
  CONSOLE_CURSOR_INFO before{};
  GetConsoleCursorInfo(console_output(), &before);
  {
    ConsoleMachine machine;
    Screen& screen = machine.screen();
    screen.set_cursor(12, 6);
    screen.set_cursor_shape(CursorShape::Hidden);
    screen.present();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_output(), &info);
    EXPECT_EQ(info.dwCursorPosition.Y - info.srWindow.Top, 12);
    EXPECT_EQ(info.dwCursorPosition.X - info.srWindow.Left, 6);
    CONSOLE_CURSOR_INFO hidden{};
    GetConsoleCursorInfo(console_output(), &hidden);
    EXPECT_FALSE(hidden.bVisible);
    screen.set_cursor_shape(CursorShape::Block);
    screen.present();
    CONSOLE_CURSOR_INFO block{};
    GetConsoleCursorInfo(console_output(), &block);
    EXPECT_TRUE(block.bVisible);
    EXPECT_EQ(block.dwSize, 100u);
    machine.finish();
  }
  CONSOLE_CURSOR_INFO after{};
  GetConsoleCursorInfo(console_output(), &after);
  EXPECT_EQ(after.bVisible, before.bVisible);
  EXPECT_EQ(after.dwSize, before.dwSize);
}

TEST_F(ConsoleMachineTest, ConsoleOutputWritesAtTheCursorInTheConsoleColour) {
  ConsoleMachine machine;
  ConsoleIo& console = machine.console();
  console.write("ab\n");  // "\n" alone: down one row, the column kept
  console.set_text_colour(14);
  console.write("c\rd\xB1");
  EXPECT_EQ(cell_at(0, 0), (ConsoleCell{L'a', 0x07}));
  EXPECT_EQ(cell_at(0, 1), (ConsoleCell{L'b', 0x07}));
  EXPECT_EQ(cell_at(1, 2), (ConsoleCell{L'c', 0x0E}));
  EXPECT_EQ(cell_at(1, 0), (ConsoleCell{L'd', 0x0E}));
  EXPECT_EQ(cell_at(1, 1), (ConsoleCell{0x2592, 0x0E})) << "code page 437 drawn as its glyph";
  console.set_text_colour(16 + 0x80);  // only bits 0-3 and 7 count
  console.write("e");
  EXPECT_EQ(cell_at(1, 2), (ConsoleCell{L'e', 0x80}));
}

TEST_F(ConsoleMachineTest, ClearScreenBlanksTheWindowInTheConsoleColours) {
  SetConsoleTextAttribute(console_output(), 0x1F);
  ConsoleMachine machine;
  put_cell(4, 4, {L'Q', 0x70});
  machine.console().clear_screen();
  EXPECT_EQ(cell_at(4, 4), (ConsoleCell{L' ', 0x1F}));
  EXPECT_EQ(cell_at(24, 79), (ConsoleCell{L' ', 0x1F}));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console_output(), &info);
  EXPECT_EQ(info.dwCursorPosition.X, info.srWindow.Left);
  EXPECT_EQ(info.dwCursorPosition.Y, info.srWindow.Top);
  machine.finish();
  GetConsoleScreenBufferInfo(console_output(), &info);
  EXPECT_EQ(info.wAttributes, 0x1F) << "the console's colours as they were";
}

struct KeyCase {
  const char* what;
  INPUT_RECORD event;
  KeyCode key;
};

TEST_F(ConsoleMachineTest, KeyEventsBecomeBiosKeys) {
  const KeyCase cases[] = {
      {"Up", key_event(VK_UP, 0x48, 0, ENHANCED_KEY), key::Up},
      {"Down", key_event(VK_DOWN, 0x50, 0), key::Down},
      {"F1", key_event(VK_F1, 0x3B, 0), key::F1},
      {"F10", key_event(VK_F10, 0x44, 0), key::F10},
      {"Enter", key_event(VK_RETURN, 0x1C, L'\r'), key::Enter},
      {"Ctrl+Enter", key_event(VK_RETURN, 0x1C, L'\n', LEFT_CTRL_PRESSED), key::CtrlEnter},
      {"Ctrl+Backspace", key_event(VK_BACK, 0x0E, 0x7F, RIGHT_CTRL_PRESSED), key::CtrlBackspace},
      {"Esc", key_event(VK_ESCAPE, 0x01, 0x1B), key::Esc},
      {"Shift+Tab", key_event(VK_TAB, 0x0F, L'\t', SHIFT_PRESSED), key::ShiftTab},
      {"Ctrl+Left", key_event(VK_LEFT, 0x4B, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY), key::CtrlLeft},
      {"e acute", key_event('E', 0x12, L'\u00e9'), 0x1282},
  };
  ConsoleMachine machine;
  for (const KeyCase& c : cases) {
    // A press comes with the release of the key (and of its shift keys).
    INPUT_RECORD release = c.event;
    release.Event.KeyEvent.bKeyDown = FALSE;
    send({c.event, release});
    EXPECT_EQ(machine.keyboard().read_key(), c.key) << c.what;
    EXPECT_FALSE(machine.keyboard().key_waiting()) << c.what;
  }
  // The shift keys alone give no key.
  send({key_event(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED), key_event(VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED)});
  EXPECT_FALSE(machine.keyboard().key_waiting());
  // Alt and a number on the keypad: the character arrives as Alt is let go.
  send({key_event(VK_MENU, 0x38, 0, LEFT_ALT_PRESSED), key_event(VK_NUMPAD1, 0x4F, 0, LEFT_ALT_PRESSED),
        key_event(VK_MENU, 0x38, 0x2591, 0, false)});
  EXPECT_EQ(machine.keyboard().read_key(), 0x00B0);
  // A held key repeats.
  INPUT_RECORD repeated = key_event('A', 0x1E, L'a');
  repeated.Event.KeyEvent.wRepeatCount = 3;
  send({repeated});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(machine.keyboard().read_key(), 0x1E61);
  EXPECT_FALSE(machine.keyboard().key_waiting());
}

TEST_F(ConsoleMachineTest, MouseIsReadWhileReportingWithQuickEditOff) {
  const DWORD before = input_mode();
  {
    ConsoleMachine machine;
    machine.take_console();
    Keyboard& keyboard = machine.keyboard();
    EXPECT_TRUE(keyboard.mouse_reset());
    keyboard.set_mouse_reporting(true);
    EXPECT_TRUE(input_mode() & ENABLE_MOUSE_INPUT);
    EXPECT_FALSE(input_mode() & ENABLE_QUICK_EDIT_MODE) << "the console's selection would take the mouse";
    EXPECT_TRUE(input_mode() & ENABLE_EXTENDED_FLAGS);

    keyboard.set_mouse_position(12, 40);
    send({mouse_event(3, 70, 0)});  // where the movement counts from
    MouseStatus status = keyboard.mouse_status();
    EXPECT_EQ(status.row, 12);
    EXPECT_EQ(status.column, 40);
    send({mouse_event(1, 75, 0), mouse_event(1, 75, FROM_LEFT_1ST_BUTTON_PRESSED, 0), mouse_event(1, 75, 0, 0),
          mouse_event(1, 75, RIGHTMOST_BUTTON_PRESSED, 0), mouse_event(1, 75, 0, 0)});
    status = keyboard.mouse_status();
    EXPECT_EQ(status.row, 10);
    EXPECT_EQ(status.column, 45);
    EXPECT_EQ(status.left_releases, 1);
    EXPECT_EQ(status.right_releases, 1);
    // Beyond the 80 x 25 area the pointer stops at its edge.
    send({mouse_event(40, 120, 0)});
    status = keyboard.mouse_status();
    EXPECT_EQ(status.row, 12 + (24 - 3));
    EXPECT_EQ(status.column, 40 + (79 - 70));

    keyboard.set_mouse_reporting(false);
    EXPECT_FALSE(input_mode() & ENABLE_MOUSE_INPUT);
    send({mouse_event(5, 5, FROM_LEFT_1ST_BUTTON_PRESSED, 0), mouse_event(5, 5, 0, 0)});
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.mouse_status().left_releases, 0) << "no mouse while it is not read";
    machine.finish();
  }
  EXPECT_EQ(input_mode(), before) << "the input mode, quick edit with it, as it was";
}

// A click comes with the cell it was made on.
TEST_F(ConsoleMachineTest, AClickTellsItsCell) {
  ConsoleMachine machine;
  machine.take_console();
  Keyboard& keyboard = machine.keyboard();
  keyboard.set_mouse_reporting(true);
  send({mouse_event(7, 33, 0), mouse_event(7, 33, FROM_LEFT_1ST_BUTTON_PRESSED, 0), mouse_event(7, 33, 0, 0)});
  const MouseStatus status = keyboard.mouse_status();
  EXPECT_EQ(status.left_releases, 1);
  EXPECT_EQ(status.left_release_row, 7);
  EXPECT_EQ(status.left_release_column, 33);
  keyboard.set_mouse_reporting(false);
  machine.finish();
}

// A visible window of 24 rows shows rows 0 to 23, and rows 1 to 24 while
// the cursor stands on row 24; the mouse's rows count from the row shown
// at the window's top.
TEST_F(ConsoleMachineTest, AWindowOf24RowsShowsTheRowsOfTheCursor) {
  const ConsoleWindow full = window();
  SMALL_RECT smaller{static_cast<SHORT>(full.left), static_cast<SHORT>(full.top),
                     static_cast<SHORT>(full.left + full.columns - 1), static_cast<SHORT>(full.top + 23)};
  if (!SetConsoleWindowInfo(console_output(), TRUE, &smaller) || window().rows != 24)
    GTEST_SKIP() << "this console's window cannot be made 24 rows high";
  {
    ConsoleMachine machine;
    machine.take_console();
    Screen& screen = machine.screen();
    screen.put(0, 0, 'a', 0x1E);
    screen.put(23, 0, 'w', 0x1E);
    screen.put(24, 0, 'z', 0x1E);
    screen.set_cursor(10, 5);
    screen.present();
    EXPECT_EQ(cell_at(0, 0), (ConsoleCell{L'a', 0x1E}));
    EXPECT_EQ(cell_at(23, 0), (ConsoleCell{L'w', 0x1E}));
    screen.set_cursor(24, 5);
    screen.present();
    EXPECT_EQ(cell_at(0, 0).character, L' ') << "row 0 is not shown";
    EXPECT_EQ(cell_at(22, 0), (ConsoleCell{L'w', 0x1E}));
    EXPECT_EQ(cell_at(23, 0), (ConsoleCell{L'z', 0x1E}));
    machine.keyboard().set_mouse_reporting(true);
    send({mouse_event(4, 9, 0), mouse_event(4, 9, FROM_LEFT_1ST_BUTTON_PRESSED, 0), mouse_event(4, 9, 0, 0)});
    EXPECT_EQ(machine.keyboard().mouse_status().left_release_row, 5);
    machine.keyboard().set_mouse_reporting(false);
    machine.finish();
  }
  SMALL_RECT back{static_cast<SHORT>(full.left), static_cast<SHORT>(full.top),
                  static_cast<SHORT>(full.left + full.columns - 1), static_cast<SHORT>(full.top + full.rows - 1)};
  SetConsoleWindowInfo(console_output(), TRUE, &back);
}

// A window made smaller than 80 x 24 shows one line with the size needed;
// large enough again, the screen is written again, the console's own cells
// beside it as they were.
TEST_F(ConsoleMachineTest, AWindowTooSmallSaysTheSizeNeededAndThenShowsTheScreenAgain) {
  const ConsoleWindow full = window();
  put_cell(15, 40, {L'H', 0x2F});
  ConsoleMachine machine;
  machine.take_console();
  Screen& screen = machine.screen();
  screen.put(3, 3, 'x', 0x1E);
  screen.present();
  SMALL_RECT smaller{static_cast<SHORT>(full.left), static_cast<SHORT>(full.top),
                     static_cast<SHORT>(full.left + full.columns - 1), static_cast<SHORT>(full.top + 19)};
  if (!SetConsoleWindowInfo(console_output(), TRUE, &smaller) || window().rows != 20)
    GTEST_SKIP() << "this console's window cannot be made 20 rows high";
  screen.present();
  const std::string line = "Trelvane needs 80x24 (this is " + std::to_string(full.columns) + "x20)";
  for (std::size_t i = 0; i < line.size(); ++i)
    EXPECT_EQ(cell_at(0, static_cast<int>(i)).character, static_cast<wchar_t>(line[i])) << i;
  EXPECT_EQ(cell_at(3, 3).character, L' ');
  SMALL_RECT back{static_cast<SHORT>(full.left), static_cast<SHORT>(full.top),
                  static_cast<SHORT>(full.left + full.columns - 1), static_cast<SHORT>(full.top + full.rows - 1)};
  SetConsoleWindowInfo(console_output(), TRUE, &back);
  screen.present();
  EXPECT_EQ(cell_at(3, 3), (ConsoleCell{L'x', 0x1E}));
  EXPECT_EQ(cell_at(0, 0), (ConsoleCell{L' ', 0x07}));
  EXPECT_EQ(cell_at(15, 40), (ConsoleCell{L'H', 0x2F}));
  machine.finish();
}

// A program that dies (an abort, an access violation) gives the console
// back as it found it, the screen it drew cleared away.
void die_on_a_screen(bool access_violation) {
  ConsoleMachine machine;
  machine.dos().require_full_screen();
  machine.keyboard().set_mouse_reporting(true);
  machine.screen().put(3, 3, 'x', 0x1E);
  machine.screen().set_cursor_shape(CursorShape::Hidden);
  machine.screen().set_cursor(3, 3);
  machine.screen().present();
  SetConsoleTextAttribute(console_output(), 0x4F);
  if (access_violation) *static_cast<volatile int*>(nullptr) = 1;
  std::abort();
}

TEST_F(ConsoleMachineTest, ConsoleIsGivenBackWhenTheProgramDies) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool access_violation : {false, true}) {
    const DWORD before = input_mode();
    CONSOLE_CURSOR_INFO cursor_before{};
    GetConsoleCursorInfo(console_output(), &cursor_before);
    EXPECT_EXIT(
        die_on_a_screen(access_violation), [](int code) { return code != 0; }, "")
        << (access_violation ? "access violation" : "abort");
    EXPECT_EQ(input_mode(), before);
    CONSOLE_CURSOR_INFO cursor_after{};
    GetConsoleCursorInfo(console_output(), &cursor_after);
    EXPECT_EQ(cursor_after.bVisible, cursor_before.bVisible);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_output(), &info);
    EXPECT_EQ(info.wAttributes, 0x07);
    EXPECT_EQ(cell_at(3, 3), (ConsoleCell{L' ', 0x07}));
  }
}

TEST_F(ConsoleMachineTest, InputModeTakesKeysNotSequencesAndComesBack) {
  SetConsoleMode(console_input(), input_mode() | ENABLE_VIRTUAL_TERMINAL_INPUT);
  const DWORD before = input_mode();
  {
    ConsoleMachine machine;
    machine.dos().require_full_screen();
    EXPECT_FALSE(input_mode() & ENABLE_VIRTUAL_TERMINAL_INPUT);
    EXPECT_TRUE(input_mode() & ENABLE_PROCESSED_INPUT) << "Ctrl+C still ends the program";
    EXPECT_TRUE(input_mode() & ENABLE_WINDOW_INPUT);
  }
  EXPECT_EQ(input_mode(), before);
  SetConsoleMode(console_input(), before & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT));
}

}  // namespace
}  // namespace tl
