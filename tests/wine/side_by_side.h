#pragma once
// The Windows build end to end: trelvane.exe under wine in a tmux pane, whose
// console wine maps onto the pane, beside tl in a pane of its own, over the
// same files and keys. The two are compared as the DOS program drew them:
// the glyph and the attribute byte of every cell, read from tl's pane and
// from trelvane.exe's console (tests/host/windows/console/console_watch.cpp reads it inside
// wine). Wine's pane must show the same glyphs; its colours are wine's
// rendering of the attributes, which loses the background of a cell in
// light grey after one in another foreground, so they are not compared.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tmux_terminal.h"

namespace e2e {

// Why the Windows program cannot run here (no Windows build, no wine, no
// tmux), or empty.
std::string windows_skip_reason();
// The folder of the Windows build: the program, PATH.HLP and tl.cmd.
std::filesystem::path windows_build_directory();
// The program there: trelvane.exe, since the name tl is tl.cmd's.
std::filesystem::path windows_program();
// A host path as a Windows program under wine names it (wine's Z: drive).
std::string wine_path(const std::filesystem::path& path);

// A pane's cell as the DOS program drew it.
struct DosCell {
  std::string glyph;
  int attribute = 0x07;
  friend bool operator==(const DosCell&, const DosCell&) = default;
};
using DosScreen = std::vector<std::vector<DosCell>>;

// tl's pane's cells with their colours made DOS attributes again: a cell in
// the terminal's own colours counts as 0x07, the colours the panes start
// with, and blink is bit 7.
DosScreen dos_screen(TmuxTerminal& terminal);

// The pane's screen once it has stood still for a moment (wine's console
// sends a screen to the terminal in pieces).
DosScreen settled_screen(TmuxTerminal& terminal);

// A pane running sh with the environment wine needs, for trelvane.exe.
std::map<std::string, std::string> wine_environment();

class SideBySide {
 public:
  SideBySide();
  ~SideBySide();
  SideBySide(const SideBySide&) = delete;
  SideBySide& operator=(const SideBySide&) = delete;

  TmuxTerminal posix;
  TmuxTerminal windows{wine_environment()};

  // The same file in both drives.
  void write_drive_file(const std::string& name, const std::string& bytes);
  std::string posix_drive_file(const std::string& name);
  std::string windows_drive_file(const std::string& name);

  // Starts tl and trelvane.exe, each on a cleared pane, with the PATH given (none:
  // the program's PATH is not set by the test) and settings that name a
  // file in the drive (TRELVANE_MEMORY, say), given as a drive file's name.
  void start(const std::string& arguments, const std::string& path = "",
             const std::vector<std::pair<std::string, std::string>>& drive_file_settings = {},
             const std::vector<std::pair<std::string, std::string>>& settings = {});
  void send_keys(const std::vector<std::string>& keys);
  // The same text typed into both.
  void type(const std::string& text);
  // The mouse's pointer at a cell of the 80 x 25 area with the buttons held
  // (1 left, 2 right): an SGR report to tl's terminal, a mouse event into
  // trelvane.exe's console.
  void mouse(int row, int column, int buttons);

  // What trelvane.exe drew: its console's cells, read inside wine.
  DosScreen windows_console();
  // The console's modes, cursor and attributes before trelvane.exe and after it
  // ended.
  std::pair<std::string, std::string> windows_console_states();

  // Waits until tl's pane holds `text` and stands still, and then until
  // trelvane.exe's pane shows the same cells; fails with the cells that differ.
  ::testing::AssertionResult same_screens(const std::string& text);
  // Both programs ended with this exit code.
  ::testing::AssertionResult both_exit_with(int code);

 private:
  std::filesystem::path watch_;
  int requests_ = 0;
  int mouse_events_ = 0;
  int mouse_buttons_ = 0;
};

}  // namespace e2e
