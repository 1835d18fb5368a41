#include "host/posix/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace tl {
namespace {

using namespace std::chrono_literals;

// The keyboard over a pipe that stands for the terminal.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  TerminalKeyboardTest() {
    if (::pipe(pipe_) != 0) throw std::runtime_error("pipe");
  }
  ~TerminalKeyboardTest() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  void send(std::string_view bytes) { ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  int terminal() const { return pipe_[0]; }

  TerminalOutput output{-1};
  TerminalScreen screen{output};

 private:
  int pipe_[2];
};

// Over a slow link the bytes of an arrow may come apart; ESCDELAY's wait
// keeps them one key. The margins are wide: nothing here measures speed.
TEST_F(TerminalKeyboardTest, AnArrowWhoseBytesComeApartWithinTheEscapeDelayIsOneKey) {
  TerminalKeyboard keyboard(screen, output, terminal(), 5000);
  send("\x1b");
  std::thread rest([this] {
    std::this_thread::sleep_for(100ms);
    send("[B");
  });
  EXPECT_EQ(keyboard.read_key(), key::Down);
  rest.join();
  send("\x1b[A");
  EXPECT_EQ(keyboard.read_key(), key::Up) << "a whole sequence needs no wait";
}

TEST_F(TerminalKeyboardTest, ALoneEscIsTheEscKeyOnceTheDelayHasPassed) {
  TerminalKeyboard keyboard(screen, output, terminal(), 10);
  send("\x1b");
  EXPECT_EQ(keyboard.read_key(), key::Esc);
  send("\x1bx");
  EXPECT_EQ(keyboard.read_key(), key::Esc) << "Esc and a key that begins no sequence";
  EXPECT_EQ(keyboard.read_key(), key_for_character('x'));
}

// A click's SGR report carries its cell; on a terminal of 24 rows that
// shows rows 1 to 24, its rows count from row 1.
TEST_F(TerminalKeyboardTest, AClickTellsTheCellOfTheScreenItWasMadeOn) {
  TerminalKeyboard keyboard(screen, output, terminal(), 10);
  keyboard.set_mouse_reporting(true);
  send("\x1b[<0;13;11M\x1b[<0;13;11m");
  MouseStatus status = keyboard.mouse_status();
  EXPECT_EQ(status.left_releases, 1);
  EXPECT_EQ(status.left_release_row, 10);
  EXPECT_EQ(status.left_release_column, 12);

  screen.set_terminal_size(24, 80);
  screen.set_cursor(24, 0);
  screen.present();
  ASSERT_EQ(screen.first_row(), 1);
  send("\x1b[<0;13;11M\x1b[<0;13;11m");
  status = keyboard.mouse_status();
  EXPECT_EQ(status.left_release_row, 11);
  EXPECT_EQ(keyboard.mouse_status().left_release_row, -1) << "told once, with its release";
}

}  // namespace
}  // namespace tl
