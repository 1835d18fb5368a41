/*
 * Drives a real terminal for the end-to-end tests: a tmux server of its own holds an 80 by 25 pane
 * with a shell, and the methods reach it by running tmux commands. Input goes in as sent keys; the
 * screen comes back as captured text, which cells() parses into glyphs and colours. Programs run
 * on their own meanwhile, so tests poll, for a text or for the file that receives the exit code.
 * The terminal modes recorded at the start are what end_programs goes back to.
 */
#include "support/tmux_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/shared/code_page_437.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs a program with its arguments, no shell between; returns its output.
// The output goes through a file, not a pipe: a tmux server started by the
// command keeps the descriptors it inherited.
std::string run(const std::vector<std::string>& argv, int* status = nullptr) {
  char name[] = "/tmp/trelvane-tmux-out-XXXXXX";
  const int out = ::mkstemp(name);
  if (out < 0) throw std::runtime_error("mkstemp");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int wait_status = -1;
  if (spawned == 0) ::waitpid(pid, &wait_status, 0);
  // `status` becomes -1 both when the program could not be started and when a signal ended it.
  if (status) *status = spawned == 0 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  // The child wrote through a duplicate of this descriptor and so moved the shared file offset;
  // without going back to 0 the read would find nothing.
  std::string output;
  ::lseek(out, 0, SEEK_SET);
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(out, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(count));
  ::close(out);
  ::unlink(name);
  return output;
}

// A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
// opens them again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// Applies one SGR sequence's parameters to a cell's colours.
void apply_sgr(const std::string& params, TerminalCell& pen) {
  // An empty parameter counts as 0, and so does an empty list: ESC[m resets the pen as ESC[0m
  // does. Codes without a branch, such as 1 for bold, change nothing.
  std::vector<int> codes;
  std::stringstream stream(params);
  std::string part;
  while (std::getline(stream, part, ';')) codes.push_back(part.empty() ? 0 : std::stoi(part));
  if (codes.empty()) codes.push_back(0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      pen.foreground = pen.background = -1;
      pen.blink = false;
    } else if (code == 5) {
      pen.blink = true;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = code - 30;
    } else if (code == 39) {
      pen.foreground = -1;
    } else if (code >= 40 && code <= 47) {
      pen.background = code - 40;
    } else if (code == 49) {
      pen.background = -1;
    } else if (code >= 90 && code <= 97) {
      pen.foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      pen.background = code - 100 + 8;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? pen.foreground : pen.background) = codes[i + 2];
      // Steps over the 5 and the colour number, which would otherwise be read as codes: in 38;5;34
      // the 5 would switch on blinking and the 34 set blue.
      i += 2;
    }
  }
}

}  // namespace

std::string tl_program() { return TRELVANE_TL_PROGRAM; }

bool TmuxTerminal::available() {
  int status = -1;
  run({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxTerminal::TmuxTerminal(const std::map<std::string, std::string>& environment) {
  std::string pattern = (fs::temp_directory_path() / "trelvane-e2e-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  base_ = pattern;
  drive_ = base_ / "drive";
  fs::create_directories(drive_);
  // A socket of its own makes this a separate tmux server, so kill-server in the destructor does
  // not end a user's other sessions.
  socket_ = base_ / "tmux.sock";
  const fs::path config = base_ / "tmux.conf";
  // Without the status line the pane has all 25 rows, and escape-time 0 makes tmux pass a lone
  // Escape on without waiting for a longer sequence.
  std::ofstream(config) << "set -g status off\nset -g escape-time 0\nset -g history-limit 0\n";

  // env -i starts the shell with nothing inherited. The prompt must stay the two characters "$ ":
  // the wait below and end_programs look for it.
  std::string command = "env -i PS1='$ ' PATH=/usr/local/bin:/usr/bin:/bin HOME=" + shell_quote(drive_.string()) +
                        " TRELVANE_DRIVE=" + shell_quote(drive_.string()) + " TERM=xterm-256color";
  for (const auto& [name, value] : environment) command += " " + name + "=" + shell_quote(value);
  command += " sh";
  tmux({"-f", config.string(), "new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "-c", drive_.string(),
        command});
  wait_for_text("$ ", 5s);
  // Taken after the wait for the prompt and before a program has run, as the state to go back to.
  first_mode_ = terminal_mode();
}

TmuxTerminal::~TmuxTerminal() {
  tmux({"kill-server"});
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

std::string TmuxTerminal::tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"tmux", "-S", socket_.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run(argv);
}

std::string TmuxTerminal::display(const std::string& format) {
  std::string out = tmux({"display-message", "-p", "-t", "e2e", format});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void TmuxTerminal::type_line(const std::string& line) {
  send_text(line);
  send_keys({"Enter"});
}

void TmuxTerminal::start_tl(const std::string& arguments, const std::string& environment, const std::string& runner) {
  start_program((runner.empty() ? "" : runner + " ") + shell_quote(tl_program()), arguments, environment, false);
}

void TmuxTerminal::start_program(const std::string& program, const std::string& arguments,
                                 const std::string& environment, bool cleared) {
  // Each run has its own file, exit-code-1, exit-code-2 and so on, so a wait cannot pick up the
  // code of an earlier run.
  ++runs_;
  const fs::path code_file = base_ / ("exit-code-" + std::to_string(runs_));
  // Through a shell of its own, which records the exit code however the
  // program ends (an interactive shell drops the rest of a line whose
  // command an interrupt ended).
  type_line(std::string(cleared ? "clear; " : "") + "sh -c " +
            shell_quote((environment.empty() ? "" : environment + " ") + program + " " + arguments + "; echo $? > " +
                        shell_quote(code_file.string())));
}

// Gives -1 when the time runs out. The shell creates the file before echo fills it, so an empty
// file counts as not finished yet. The wait is for the latest run started.
int TmuxTerminal::wait_for_exit(std::chrono::milliseconds timeout) {
  const fs::path code_file = base_ / ("exit-code-" + std::to_string(runs_));
  int code = -1;
  wait_until(
      [&] {
        std::ifstream file(code_file);
        return static_cast<bool>(file >> code);
      },
      timeout);
  return code;
}

void TmuxTerminal::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", "e2e"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

// -l sends the text literally; without it a text such as "Enter" would be taken for the key's
// name.
void TmuxTerminal::send_text(const std::string& text) { tmux({"send-keys", "-t", "e2e", "-l", text}); }

void TmuxTerminal::send_bytes(const std::string& bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", "e2e", "-H"};
  char hex[3];
  for (const char byte : bytes) {
    // The cast keeps a byte such as 0x82 from being sign-extended, which would print as ffffff82
    // and be cut to "ff".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    arguments.emplace_back(hex);
  }
  tmux(arguments);
}

// Gives at least 25 rows of exactly 80 cells whatever the pane's size: short ones are filled with
// default cells, wider rows are cut. The pen carries over from one row to the next, as a colour
// stays in force until a sequence changes it.
std::vector<std::vector<TerminalCell>> TmuxTerminal::cells() {
  const std::string capture = tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"});
  std::vector<std::vector<TerminalCell>> screen;
  std::vector<TerminalCell> row;
  TerminalCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char byte = static_cast<unsigned char>(capture[i]);
    if (byte == '\n') {
      row.resize(80);
      screen.push_back(row);
      row.clear();
      ++i;
    } else if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      // Sequences with another final byte are skipped. An unfinished one leaves `end` at the
      // capture's size, and i then passes it and ends the loop.
      if (end < capture.size() && capture[end] == 'm') apply_sgr(capture.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      // The lead byte tells the length of a UTF-8 character: ┌ begins with 0xE2 and takes 3 bytes,
      // so a cell's glyph is whole.
      std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      TerminalCell cell = pen;
      cell.glyph = capture.substr(i, length);
      row.push_back(cell);
      i += length;
    }
  }
  if (!row.empty()) screen.push_back(row);
  while (screen.size() < 25) screen.emplace_back(80);
  for (auto& line : screen) line.resize(80);
  return screen;
}

// Rows count from 0, and one past the screen throws std::out_of_range. Glyphs can take several
// bytes, so an offset in the result is no column.
std::string TmuxTerminal::row_text(int row) {
  const auto screen = cells();
  std::string text;
  for (const TerminalCell& cell : screen.at(static_cast<std::size_t>(row))) text += cell.glyph;
  return text;
}

std::string TmuxTerminal::screen_text() {
  std::string text;
  for (const auto& row : cells()) {
    for (const TerminalCell& cell : row) text += cell.glyph;
    text += '\n';
  }
  return text;
}

bool TmuxTerminal::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) {
  return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout);
}

bool TmuxTerminal::wait_until(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The predicate is tried before the clock, so it runs at least once even with a timeout of zero.
  for (;;) {
    if (predicate()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

void TmuxTerminal::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxTerminal::size() { return display("#{pane_width}x#{pane_height}"); }

int TmuxTerminal::cursor_row() { return std::stoi(display("#{cursor_y}")); }
int TmuxTerminal::cursor_column() { return std::stoi(display("#{cursor_x}")); }
bool TmuxTerminal::cursor_visible() { return display("#{cursor_flag}") == "1"; }

std::string TmuxTerminal::terminal_mode() { return run({"stty", "-g", "-F", display("#{pane_tty}")}); }
std::vector<TmuxTerminal::PaneProcess> TmuxTerminal::pane_processes() {
  std::vector<PaneProcess> found;
  struct stat terminal {};
  if (::stat(display("#{pane_tty}").c_str(), &terminal) != 0) return found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::ifstream file(entry.path() / "stat");
    std::string line;
    if (!std::getline(file, line)) continue;
    // pid (name) state ppid pgrp session tty_nr tpgid ...; the name may
    // hold blanks and parentheses, so it ends at the last ")".
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(line.substr(close + 1));
    PaneProcess process;
    long parent = 0, session = 0, tty = 0;
    if (!(rest >> process.state >> parent >> process.group >> session >> tty >> process.foreground_group)) continue;
    // Keeps the processes whose controlling terminal is the pane's, by device number.
    if (static_cast<dev_t>(tty) != terminal.st_rdev) continue;
    process.pid = std::stol(line.substr(0, open));
    process.name = line.substr(open + 1, close - open - 1);
    found.push_back(process);
  }
  return found;
}

std::string TmuxTerminal::processes() {
  std::string listing;
  for (const PaneProcess& process : pane_processes())
    listing += std::to_string(process.pid) + " " + process.state + " " + process.name + "\n";
  return listing;
}

void TmuxTerminal::end_programs() {
  // The foreground job's processes: a process an earlier job left on the
  // terminal (wine's desktop process, which other panes' programs share)
  // stays.
  const long shell = std::stol(display("#{pane_pid}"));
  // The shell is spared by its pid because its group is itself the foreground one when no program
  // runs.
  for (const PaneProcess& process : pane_processes())
    if (process.pid != shell && process.group == process.foreground_group)
      ::kill(static_cast<pid_t>(process.pid), SIGKILL);
  reclaim_for_shell(1s);
  send_keys({"C-c"});
  // A cursor in column 2 on a row that starts with "$ " is a fresh prompt with nothing typed after
  // it.
  wait_until([&] { return cursor_column() == 2 && row_text(cursor_row()).rfind("$ ", 0) == 0; });
}

// A killed program cannot put the terminal back itself, so the modes get up to `timeout` to return
// before stty forces first_mode_. With no recorded mode there is nothing to compare with, and
// nothing is done.
void TmuxTerminal::reclaim_for_shell(std::chrono::milliseconds timeout) {
  if (first_mode_.empty() || terminal_mode() == first_mode_) return;
  const auto start = std::chrono::steady_clock::now();
  if (wait_until([&] { return terminal_mode() == first_mode_; }, timeout)) {
    std::cerr << "the pane's terminal came back to its modes after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms\n";
    return;
  }
  std::cerr << "the pane's terminal was still in the modes " << terminal_mode() << " after " << timeout.count()
            << " ms, with these processes on it:\n"
            << processes() << "put back to " << first_mode_;
  // stty -g ends its output with a line break, which must not become part of the argument.
  run({"stty", "-F", display("#{pane_tty}"), first_mode_.substr(0, first_mode_.find('\n'))});
}

bool TmuxTerminal::mouse_reporting() { return display("#{mouse_any_flag}") == "1"; }
bool TmuxTerminal::alternate_screen() { return display("#{alternate_on}") == "1"; }

// Turns code page 437 bytes into UTF-8 as cells() holds it, so expected text can be compared with
// row_text: 0xC9 becomes ╔.
std::string glyphs(const std::string& cp437) {
  std::string text;
  for (const char byte : cp437) tl::append_utf8(text, tl::cp437_glyph(static_cast<unsigned char>(byte)));
  return text;
}

}  // namespace e2e
