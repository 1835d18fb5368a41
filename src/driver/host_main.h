#pragma once
// The end of a program run on a host, the same for every host's entry: the
// run's exit code, after the host machine has been given back (told whether
// the run ended with a fault's message) and the message has gone to
// standard error as one line; after a normal end, the host's hint when no
// wrapper will carry the new PATH.

#include <concepts>
#include <string>
#include <string_view>

#include "driver/dispatch.h"
#include "dos/dos_services.h"
#include "dos/printable_text.h"

namespace tl {

// What a host's entry hands to run_on_host: its machine. Every host's
// folder (host/posix, host/windows, host/virtual) has a file for each of its
// roles, under the same names:
//   machine.h       the DOS machine the program speaks to (a Machine: the
//                   screen, the console I/O, the keyboard with the mouse,
//                   the DOS services). The program ends through
//                   DosServices::exit, whose ProgramExit leaves the run. A
//                   screen asks for the whole screen first
//                   (require_full_screen); only then does the host take its
//                   terminal or console for keys and drawing.
//   screen.h        the 80 x 25 cells and the cursor
//   console_io.h    the C library's console writes and standard output
//   keyboard.h      the keys and the mouse
//   files.cpp       the host's half of the host files: opening and
//                   replacing them
//   give_back       finish(fault) gives the host back as it was found,
//                   once, after the run (and on an interrupt, where the host
//                   has them). Told that the run ends with a fault's
//                   message, it clears a screen it drew, so that the
//                   message does not stand inside a window.
//   wrapper_hint.cpp  wrapper_hint(), the one line said on standard error
//                   after a normal end when no wrapper will carry a new
//                   PATH to the shell, or nothing.
//   machine.h       also write_message(line): a message for the user on
//                   standard error, as the host shows text (the Windows
//                   console in its own characters, whatever its code page).
// What only one host needs stands beside them under a name that says so
// (the terminal's output and key decoder, the console's handles and lock).
// The virtual machine of the tests (host/virtual) is the reference host: it
// has nothing to give back and notes each finish.
template <class Host>
concept HostMachine = std::derived_from<Host, Machine> && requires(Host& host, bool fault) {
  { host.finish(fault) } -> std::same_as<void>;
  { host.wrapper_hint() } -> std::convertible_to<std::string>;
  { host.write_message(std::string_view()) } -> std::same_as<void>;
};

// `run` ends the run through DosServices::exit, as the program does.
template <HostMachine Host, std::invocable Run>
int run_host_command(Host& machine, Run run) {
  ProgramExit end;
  try {
    run();
  } catch (const ProgramExit& exit) {
    end = exit;
  }
  machine.finish(!end.message.empty());
  // Every message, the host's own among them, with its controls shown.
  if (!end.message.empty()) machine.write_message(printable_text(end.message));
  if (end.code == 0 && end.message.empty()) {
    const std::string hint = machine.wrapper_hint();
    if (!hint.empty()) machine.write_message(hint);
  }
  return end.code;
}

template <HostMachine Host>
int run_on_host(Host& machine, const HostCommandLine& command_line) {
  return run_host_command(machine, [&] { run_trelvane_on_host(machine, command_line); });
}

}  // namespace tl
