#include "host/posix/give_back.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>

namespace tl::give_back {

namespace {

// What the handlers read; the program writes it only in single words, and
// the handlers make only async-signal-safe calls.
volatile sig_atomic_t terminal = -1;
termios original{};
volatile sig_atomic_t raw = 0;
volatile sig_atomic_t touched = 0;
volatile sig_atomic_t drawn = 0;
volatile sig_atomic_t events = 0;
int wake_pipe[2] = {-1, -1};

constexpr char give_back[] = "\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?25h";
constexpr char cursor_style_back[] = "\x1b[0 q";
constexpr char clear_to_top[] = "\x1b[H\x1b[2J";

// The signals whose default action ends the process (with a core dump or
// without). SIGKILL cannot be caught; SIGPIPE and SIGXFSZ are ignored.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};

void send(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The terminal as it was found, and cleared when a screen was drawn on it.
void give_terminal_back() {
  const int descriptor = terminal;
  if (descriptor < 0 || !touched) return;
  send(descriptor, give_back, sizeof give_back - 1);
  if (raw) send(descriptor, cursor_style_back, sizeof cursor_style_back - 1);
  if (drawn) send(descriptor, clear_to_top, sizeof clear_to_top - 1);
  if (raw) ::tcsetattr(descriptor, TCSANOW, &original);
}

void note_event(unsigned event) {
  events = static_cast<sig_atomic_t>(static_cast<unsigned>(events) | event);
  // A full pipe already wakes the key loop.
  if (wake_pipe[1] >= 0 && ::write(wake_pipe[1], "", 1) < 0) {
  }
}

void let_through(int signal_number) {
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

void end_by_signal(int signal_number) {
  give_terminal_back();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  let_through(signal_number);
  ::raise(signal_number);
}

void stop_by_signal(int signal_number) {
  const int saved_errno = errno;
  give_terminal_back();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction mine {};
  ::sigaction(signal_number, &stop, &mine);
  let_through(signal_number);
  ::raise(signal_number);  // the process stops here until SIGCONT
  ::sigaction(signal_number, &mine, nullptr);
  note_event(continued);
  errno = saved_errno;
}

void note_signal(int signal_number) {
  const int saved_errno = errno;
  note_event(signal_number == SIGWINCH ? resized : continued);
  errno = saved_errno;
}

bool started_ignored(int signal_number) {
  struct sigaction before {};
  return ::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
}

void install_handler(int signal_number, void (*handler)(int)) {
  if (started_ignored(signal_number)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: a second signal waits until the first is done.
  sigfillset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

void open_wake_pipe() {
  if (wake_pipe[0] >= 0 || ::pipe(wake_pipe) != 0) return;
  for (const int end : wake_pipe) {
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

void install(int terminal_descriptor, const termios& mode) {
  for (const int signal_number : ignored_signals) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(signal_number, &ignore, nullptr);
  }
  // Without a terminal there is nothing to give back: a signal ends the
  // program as it would any other (a file being written holds the signals
  // back until it is whole or gone).
  if (terminal_descriptor < 0) return;
  original = mode;
  terminal = terminal_descriptor;
  open_wake_pipe();
  for (const int signal_number : ending_signals) install_handler(signal_number, end_by_signal);
#ifdef SIGRTMIN
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    install_handler(signal_number, end_by_signal);
#endif
  install_handler(SIGTSTP, stop_by_signal);
  install_handler(SIGCONT, note_signal);
  install_handler(SIGWINCH, note_signal);
}

void forget_terminal() {
  terminal = -1;
  raw = 0;
}

void note_raw(bool on) { raw = on ? 1 : 0; }
void note_touched() { touched = 1; }
void note_screen_drawn(bool on) { drawn = on ? 1 : 0; }

int wake_descriptor() { return wake_pipe[0]; }

unsigned take_events() {
  if (events == 0) return 0;  // a handler notes the event before it wakes the loop
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  const auto taken = static_cast<unsigned>(events);
  events = 0;
  char drained[64];
  if (wake_pipe[0] >= 0)
    while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
    }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return taken;
}

}  // namespace tl::give_back
