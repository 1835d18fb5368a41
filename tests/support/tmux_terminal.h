#pragma once
// Drives the built program in a real terminal emulator: an 80x25 tmux pane
// running a plain shell, keys sent as the terminal would send them, and the
// pane read back cell by cell with its colours.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// The path of the built program.
std::string tl_program();

struct TerminalCell {
  std::string glyph = " ";  // UTF-8
  int foreground = -1;      // xterm colour index 0-15, -1 the default
  int background = -1;
  bool blink = false;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

class TmuxTerminal {
 public:
  // A new tmux server with one 80x25 pane running sh with the prompt "$ ",
  // HOME and TRELVANE_DRIVE set to a fresh directory and `environment` added.
  explicit TmuxTerminal(const std::map<std::string, std::string>& environment = {});
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  static bool available();

  // The directory that is the drive (and HOME) of the shell.
  const std::filesystem::path& drive() const { return drive_; }

  // Types a command line and Enter.
  void type_line(const std::string& line);
  // Runs `tl` with the arguments (shell words, typed as is) and records its
  // exit code; `wait_for_exit` then waits for it. `runner` (shell words)
  // goes before the program: setpriv, say, to run it as another user.
  void start_tl(const std::string& arguments, const std::string& environment = "", const std::string& runner = "");
  // The same for any program (shell words, typed as is); `cleared` clears
  // the pane first, so that the program starts on an empty screen with the
  // cursor at the top left.
  void start_program(const std::string& program, const std::string& arguments, const std::string& environment,
                     bool cleared);
  int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Keys by tmux's names ("Up", "PageDown", "F1", "Escape", "Enter", "C-y").
  void send_keys(const std::vector<std::string>& keys);
  // Literal text.
  void send_text(const std::string& text);
  // Raw bytes, as a terminal would send them (a mouse report, say).
  void send_bytes(const std::string& bytes);

  std::vector<std::vector<TerminalCell>> cells();
  std::string row_text(int row);
  std::string screen_text();  // every row, each ended by "\n"
  // Waits until the screen holds `text`, or `predicate` holds.
  bool wait_for_text(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool wait_until(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Gives the pane another size (the program then finds a smaller terminal).
  void resize(int columns, int rows);
  // The pane's size as columns "x" rows.
  std::string size();

  int cursor_row();
  int cursor_column();
  bool cursor_visible();
  // The pane's terminal mode as `stty -g` gives it, read from outside, so
  // that it can be read while a program runs there.
  std::string terminal_mode();
  // The processes whose controlling terminal is the pane's, a line each:
  // the process id, its state and its name (what a test that waited in
  // vain shows of what ran there).
  std::string processes();
  // Before the next command is typed into a pane where wine ran: waits up
  // to `timeout` until the terminal is back in the modes the pane began
  // with, and puts them back itself after that, saying so on standard
  // error. Wine's console puts the terminal's modes back in a process of
  // its own, which can end after the program whose exit the shell
  // recorded; a line typed while the terminal is still raw ends in a
  // carriage return that the shell never takes for the end of a line.
  // (A console that starts while another is still raw takes the raw modes
  // for the ones to put back.)
  void reclaim_for_shell(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Ends with SIGKILL the job that runs in the pane's foreground, and has
  // the shell drop a typed line it never ran.
  void end_programs();
  bool mouse_reporting();
  bool alternate_screen();

 private:
  std::string tmux(const std::vector<std::string>& arguments);
  std::string display(const std::string& format);
  struct PaneProcess {
    long pid = 0;
    std::string state;
    std::string name;
    long group = 0;
    long foreground_group = 0;  // the terminal's, as the process sees it
  };
  std::vector<PaneProcess> pane_processes();

  std::filesystem::path base_;
  std::filesystem::path drive_;
  std::filesystem::path socket_;
  int runs_ = 0;
  std::string first_mode_;  // the pane's terminal mode under its shell's first prompt
};

// Tests that need tmux: skipped where it is not installed.
class InTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// The DOS colours by name, each as the xterm colour index a terminal shows
// it in (xterm counts red and blue the other way round from DOS).
namespace xterm_colour {
inline constexpr int black = 0, blue = 4, green = 2, cyan = 6, red = 1, magenta = 5, brown = 3, light_grey = 7;
inline constexpr int dark_grey = 8, light_blue = 12, light_green = 10, light_cyan = 14, light_red = 9,
                     light_magenta = 13, yellow = 11, white = 15;
}  // namespace xterm_colour

// The xterm colour index of a DOS colour (0-15), and the DOS colour of an
// xterm index: the same exchange undoes itself.
constexpr int xterm_colour_of(int dos_colour) {
  constexpr int exchanged[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return exchanged[dos_colour & 0x0F];
}
constexpr int dos_colour_of(int xterm) { return xterm_colour_of(xterm); }
static_assert(xterm_colour_of(14) == xterm_colour::yellow && dos_colour_of(xterm_colour::light_red) == 12);

// The UTF-8 text of code page 437 bytes, for comparing with row_text.
std::string glyphs(const std::string& cp437);

// The glyphs of `length` cells of a row from `column`, as the pane shows
// them now.
inline std::string cell_text(TmuxTerminal& terminal, int row, int column, int length) {
  const auto cells = terminal.cells();
  std::string text;
  for (int i = 0; i < length; ++i)
    text += cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column + i)].glyph;
  return text;
}

}  // namespace e2e
