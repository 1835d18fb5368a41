#include "host/posix/machine.h"

#include "host/shared/full_screen.h"
#include "host/posix/terminal_key_decoder.h"
#include "host/posix/give_back.h"
#include "host/shared/wrapper_hint.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

namespace tl {

namespace {

int open_controlling_terminal() {
  const int descriptor = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  if (!::isatty(descriptor)) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

// --- DOS services ----------------------------------------------------------

namespace {

std::vector<std::string> process_environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
  return environment;
}

std::optional<std::string> environment_setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The folder the help file was installed in, found from the program's own
// place, so that an installed tree finds its help wherever it was moved.
// Linux names the running program in /proc/self/exe, its links resolved;
// where there is no such name (other systems, or no /proc) the folder is
// not known, and the help is found through TRELVANE_HELP_DIR, which the
// wrappers set, or in the working directory.
std::filesystem::path installed_help_folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  return (program.parent_path() / TRELVANE_HELP_FROM_PROGRAM).lexically_normal();
}

}  // namespace

TerminalDos::TerminalDos(TerminalMachine& machine)
    : HostDos(process_environment(), environment_setting, false, installed_help_folder(), ShellForm::posix),
      machine_(machine) {}

void TerminalDos::require_full_screen() {
  HostScreen screen{"terminal", "terminal", machine_.has_terminal()};
  if (screen.present) machine_.terminal_size(screen.rows, screen.columns);
  require_full_host_screen(*this, screen);
  machine_.take_screen(screen.rows, screen.columns);
}

// --- The machine -----------------------------------------------------------

TerminalMachine::TerminalMachine()
    : Machine(screen_, console_, keyboard_, dos_),
      terminal_(open_controlling_terminal()),
      output_(terminal_),
      screen_(output_),
      console_(output_, screen_, terminal_ >= 0),
      keyboard_(screen_, output_, terminal_, escape_delay_ms(std::getenv("ESCDELAY"))),
      dos_(*this) {
  if (terminal_ >= 0) ::tcgetattr(terminal_, &original_);
  give_back::install(terminal_, original_);
  if (terminal_ >= 0) keyboard_.watch_wake_descriptor(give_back::wake_descriptor(), [this] { act_on_signals(); });
}

TerminalMachine::~TerminalMachine() {
  finish();
  if (terminal_ >= 0) {
    give_back::forget_terminal();
    ::close(terminal_);
  }
}

// After a stop the terminal is taken again as the program had it; after a
// stop or a resize the screen is drawn again in full, once the terminal is
// large enough for it.
void TerminalMachine::act_on_signals() {
  const unsigned events = give_back::take_events();
  if (events == 0) return;
  if ((events & give_back::continued) && raw_) {
    ::tcsetattr(terminal_, TCSANOW, &raw_mode_);
    keyboard_.resume_mouse_reporting();
  }
  int rows = 0;
  int columns = 0;
  terminal_size(rows, columns);
  screen_.terminal_resized(rows, columns);
  screen_.present();
}

void TerminalMachine::terminal_size(int& rows, int& columns) const {
  winsize size{};
  rows = columns = 0;
  if (terminal_ >= 0 && ::ioctl(terminal_, TIOCGWINSZ, &size) == 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
}

void TerminalMachine::take_screen(int rows, int columns) {
  screen_.set_terminal_size(rows, columns);
  enter_raw_mode();
}

void TerminalMachine::enter_raw_mode() {
  if (terminal_ < 0 || raw_) return;
  termios raw = original_;
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK));
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  // Ctrl+C still interrupts; Ctrl+Z and Ctrl+\ are keys like any other.
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_mode_ = raw;
  give_back::note_raw(true);
  give_back::note_touched();
  if (::tcsetattr(terminal_, TCSANOW, &raw) == 0) raw_ = true;
}

std::string TerminalMachine::wrapper_hint() {
  return !dos_.hands_off() && ::isatty(STDERR_FILENO) ? wrapper_hint_text(dos_) : "";
}

void TerminalMachine::finish(bool clear_drawn_screen) {
  std::fflush(stdout);
  if (terminal_ < 0 || finished_) return;
  finished_ = true;
  if (clear_drawn_screen && screen_.drawn())
    console_.clear_screen();
  else
    screen_.present();
  keyboard_.set_mouse_reporting(false);
  if (!output_.pen_is_default() && output_.sent_anything()) output_.set_pen(Pen{});
  output_.append(screen_.cursor_restore());
  output_.flush();
  if (raw_) {
    ::tcsetattr(terminal_, TCSANOW, &original_);
    raw_ = false;
  }
  give_back::note_raw(false);
}

}  // namespace tl
