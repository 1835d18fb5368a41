#include "wine/side_by_side.h"

#include <array>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/e2e_files.h"
#include "host/shared/code_page_437.h"
#include "host/virtual/machine.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Wine starts in a second or two, its first start in a prefix much later.
constexpr auto windows_wait = 60s;
constexpr auto posix_wait = 10s;

std::string batch_line(const std::string& name, const std::string& value) {
  return "@set \"" + name + "=" + value + "\"\r\n";
}

std::string hex(int value) {
  std::ostringstream out;
  out << std::hex << value;
  return out.str();
}

}  // namespace

std::filesystem::path windows_build_directory() { return TRELVANE_WINDOWS_BUILD_DIR; }
std::filesystem::path windows_program() { return windows_build_directory() / "trelvane.exe"; }

std::string windows_skip_reason() {
  if (*TRELVANE_WINDOWS_SKIP_REASON) return TRELVANE_WINDOWS_SKIP_REASON;
  if (!TmuxTerminal::available()) return "tmux is not installed";
  if (std::system("command -v wine >/dev/null 2>&1") != 0) return "wine is not installed";
  if (!fs::exists(windows_program())) return "trelvane.exe was not built";
  return "";
}

std::string wine_path(const fs::path& path) {
  std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

std::map<std::string, std::string> wine_environment() {
  // Wine's console writes the glyphs to the terminal in the locale's
  // character set: a UTF-8 one for all of code page 437.
  return {{"WINEPREFIX", TRELVANE_WINE_PREFIX}, {"WINEDEBUG", "-all"}, {"LC_ALL", "C.UTF-8"}};
}

DosScreen dos_screen(TmuxTerminal& terminal) {
  DosScreen screen;
  for (const auto& row : terminal.cells()) {
    std::vector<DosCell> cells;
    for (const TerminalCell& cell : row) {
      const int foreground = cell.foreground < 0 ? 0x07 : dos_colour_of(cell.foreground);
      const int background = cell.background < 0 ? 0 : dos_colour_of(cell.background & 0x07);
      cells.push_back({cell.glyph, foreground | (background << 4) | (cell.blink ? 0x80 : 0)});
    }
    screen.push_back(std::move(cells));
  }
  return screen;
}

DosScreen settled_screen(TmuxTerminal& terminal) {
  DosScreen screen = dos_screen(terminal);
  terminal.wait_until(
      [&] {
        std::this_thread::sleep_for(150ms);
        DosScreen now = dos_screen(terminal);
        const bool still = now == screen;
        screen = std::move(now);
        return still;
      },
      posix_wait);
  return screen;
}

SideBySide::SideBySide() : watch_(tl::make_temporary_directory("trelvane-watch-")) {
  for (TmuxTerminal* terminal : {&posix, &windows})
    fs::copy_file(windows_build_directory() / "PATH.HLP", terminal->drive() / "PATH.HLP");
}

SideBySide::~SideBySide() {
  std::error_code ignored;
  fs::remove_all(watch_, ignored);
}

void SideBySide::write_drive_file(const std::string& name, const std::string& bytes) {
  e2e::write_file(posix.drive() / name, bytes);
  e2e::write_file(windows.drive() / name, bytes);
}

std::string SideBySide::posix_drive_file(const std::string& name) { return slurp(posix.drive() / name); }
std::string SideBySide::windows_drive_file(const std::string& name) { return slurp(windows.drive() / name); }

void SideBySide::start(const std::string& arguments, const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& drive_file_settings,
                       const std::vector<std::pair<std::string, std::string>>& settings) {
  const std::string watched = shell_quote(wine_path(windows_build_directory() / "tests" / "host" / "windows" /
                                                    "console" / "console_watch.exe")) +
                              " " + shell_quote(wine_path(watch_)) + " " + shell_quote(wine_path(windows_program()));
  if (path.empty() && drive_file_settings.empty() && settings.empty()) {
    // No cmd between: wine sets the PATH of its own Windows. A Ctrl+C in
    // wine's console also interrupts the pane's processes, the shell that
    // records the exit code among them, which therefore ignores it.
    posix.start_program(shell_quote(tl_program()), arguments, "", true);
    windows.reclaim_for_shell();
    windows.start_program("trap '' INT; TRELVANE_DRIVE=" + shell_quote(wine_path(windows.drive())) + " wine " + watched,
                          arguments, "", true);
    return;
  }
  std::string environment = path.empty() ? "" : "PATH=" + shell_quote(path);
  // trelvane.exe through cmd, which sets its environment: wine gives a program
  // the PATH of its own Windows, whatever the pane's is. (A Ctrl+C would
  // make cmd ask whether to end the batch file.)
  std::string launcher = batch_line("TRELVANE_DRIVE", wine_path(windows.drive()));
  if (!path.empty()) launcher += batch_line("PATH", path);
  for (const auto& [name, file] : drive_file_settings) {
    environment += " " + name + "=" + shell_quote((posix.drive() / file).string());
    launcher += batch_line(name, wine_path(windows.drive() / file));
  }
  for (const auto& [name, value] : settings) {
    environment += " " + name + "=" + shell_quote(value);
    launcher += batch_line(name, value);
  }
  launcher += "@\"" +
              wine_path(windows_build_directory() / "tests" / "host" / "windows" / "console" / "console_watch.exe") +
              "\" " + wine_path(watch_) + " \"" + wine_path(windows_program()) + "\" %*\r\n";
  const fs::path launcher_file = windows.drive() / "run-tl.cmd";
  e2e::write_file(launcher_file, launcher);

  posix.start_program(shell_quote(tl_program()), arguments, environment, true);
  windows.reclaim_for_shell();
  windows.start_program("wine cmd /c " + shell_quote(wine_path(launcher_file)), arguments, "", true);
}

void SideBySide::send_keys(const std::vector<std::string>& keys) {
  // One key at a time: wine's console takes an Esc that another key follows
  // at once as Alt with that key.
  for (const std::string& key : keys) {
    // tmux sends Home and End in the forms of its own terminal type, which
    // wine's console does not know; xterm's forms both read.
    if (key == "Home" || key == "End") {
      const std::string bytes = key == "Home" ? "\x1b[H" : "\x1b[F";
      posix.send_bytes(bytes);
      windows.send_bytes(bytes);
    } else {
      posix.send_keys({key});
      windows.send_keys({key});
    }
    std::this_thread::sleep_for(100ms);
  }
}

void SideBySide::type(const std::string& text) {
  posix.send_text(text);
  windows.send_text(text);
}

void SideBySide::mouse(int row, int column, int buttons) {
  // SGR reports: a press or motion ends in M, a release in m.
  int& held = mouse_buttons_;
  std::string report;
  const std::string at = ";" + std::to_string(column + 1) + ";" + std::to_string(row + 1);
  if (buttons == held)
    report = "\x1b[<35" + at + "M";
  else if (buttons)
    report = "\x1b[<" + std::string(buttons == 1 ? "0" : "2") + at + "M";
  else
    report = "\x1b[<" + std::string(held == 1 ? "0" : "2") + at + "m";
  held = buttons;
  posix.send_bytes(report);

  const std::string name = "mouse-" + std::to_string(++mouse_events_);
  e2e::write_file(watch_ / (name + ".part"),
                  std::to_string(row) + " " + std::to_string(column) + " " + std::to_string(buttons));
  fs::rename(watch_ / (name + ".part"), watch_ / name);
  windows.wait_until([&] { return fs::exists(watch_ / (name + ".done")); }, windows_wait);
}

std::pair<std::string, std::string> SideBySide::windows_console_states() {
  windows.wait_until([&] { return fs::exists(watch_ / "console-final"); }, windows_wait);
  return {slurp(watch_ / "console-start"), slurp(watch_ / "console-final")};
}

DosScreen SideBySide::windows_console() {
  std::string cells;
  if (fs::exists(watch_ / "cells-final")) {
    cells = slurp(watch_ / "cells-final");
  } else {
    const std::string number = std::to_string(++requests_);
    e2e::write_file(watch_ / ("request-" + number), "");
    const fs::path answer = watch_ / ("cells-" + number);
    windows.wait_until([&] { return fs::exists(answer) || fs::exists(watch_ / "cells-final"); }, windows_wait);
    cells = slurp(fs::exists(answer) ? answer : watch_ / "cells-final");
  }
  DosScreen screen;
  std::istringstream rows(cells);
  for (std::string line; std::getline(rows, line);) {
    std::vector<DosCell> row;
    std::istringstream items(line);
    for (std::string item; items >> item;) {
      DosCell cell;
      cell.glyph.clear();
      tl::append_utf8(cell.glyph, static_cast<char32_t>(std::stoul(item.substr(0, 4), nullptr, 16)));
      cell.attribute = static_cast<int>(std::stoul(item.substr(5, 2), nullptr, 16));
      row.push_back(cell);
    }
    screen.push_back(std::move(row));
  }
  return screen;
}

::testing::AssertionResult SideBySide::same_screens(const std::string& text) {
  if (!posix.wait_for_text(text, posix_wait)) return ::testing::AssertionFailure() << "tl never showed " << text;
  const DosScreen expected = settled_screen(posix);
  // The console holds what trelvane.exe drew; wine shows its glyphs in the pane.
  const auto same_glyphs = [&](const DosScreen& pane) {
    for (std::size_t row = 0; row < expected.size(); ++row)
      for (std::size_t column = 0; column < expected[row].size(); ++column)
        if (row >= pane.size() || column >= pane[row].size() || pane[row][column].glyph != expected[row][column].glyph)
          return false;
    return true;
  };
  // Once the program has ended, the shell's prompt follows it in tl's pane,
  // beside the cursor; wine's console never holds it.
  DosScreen expected_console = expected;
  if (fs::exists(watch_ / "cells-final")) {
    const auto row = static_cast<std::size_t>(posix.cursor_row());
    const auto column = static_cast<std::size_t>(posix.cursor_column());
    for (std::size_t at = column >= 2 ? column - 2 : 0; at < column && row < expected_console.size(); ++at)
      expected_console[row][at] = DosCell{" ", 0x07};
  }
  DosScreen shown;
  if (windows.wait_until([&] { return (shown = windows_console()) == expected_console; }, windows_wait)) {
    if (windows.wait_until([&] { return same_glyphs(dos_screen(windows)); }, windows_wait))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "trelvane.exe's console holds tl's cells, but wine's pane shows other glyphs:\n"
           << windows.screen_text();
  }
  auto failure = ::testing::AssertionFailure() << "trelvane.exe's cells differ from tl's:";
  int listed = 0;
  for (std::size_t row = 0; row < expected_console.size() && row < shown.size(); ++row)
    for (std::size_t column = 0; column < expected_console[row].size() && column < shown[row].size(); ++column) {
      const DosCell& want = expected_console[row][column];
      const DosCell& have = shown[row][column];
      if (want == have || ++listed > 20) continue;
      failure << "\n  row " << row << " column " << column << ": tl '" << want.glyph << "' " << hex(want.attribute)
              << ", trelvane.exe '" << have.glyph << "' " << hex(have.attribute);
    }
  failure << "\ntrelvane.exe's pane:\n" << windows.screen_text();
  return failure;
}

::testing::AssertionResult SideBySide::both_exit_with(int code) {
  const int posix_code = posix.wait_for_exit(posix_wait);
  const int windows_code = windows.wait_for_exit(windows_wait);
  if (posix_code == code && windows_code == code) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exit codes: tl " << posix_code << ", trelvane.exe " << windows_code
                                       << "; expected " << code;
}

}  // namespace e2e
