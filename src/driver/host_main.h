#pragma once
// The end of a program run on a host, the same for every host's entry: the
// run's exit code, after the host machine has been given back (told whether
// the run ended with a fault's message) and the message has gone to
// standard error as one line; after a normal end, the host's hint when no
// wrapper will carry the new PATH.

#include <concepts>
#include <cstdio>
#include <string>

#include "driver/dispatch.h"
#include "dos/dos_services.h"
#include "dos/printable_text.h"

namespace tl {

// What a host's entry hands to run_on_host: its machine.
// - It is the DOS machine the program speaks to (a Machine: the screen, the
//   console I/O, the keyboard with the mouse, the DOS services). The program
//   ends through DosServices::exit, whose ProgramExit leaves the run.
// - A screen asks for the whole screen first (require_full_screen); only
//   then does the host take its terminal or console for keys and drawing.
// - finish(fault) gives the host back as it was found, once, after the run.
//   Told that the run ends with a fault's message, it clears a screen it
//   drew, so that the message does not stand inside a window.
// - wrapper_hint() is the one line said on standard error after a normal
//   end when no wrapper will carry a new PATH to the shell, or nothing.
// The virtual machine of the tests (host/virtual) is the reference host: it
// has nothing to give back and notes each finish.
template <class Host>
concept HostMachine = std::derived_from<Host, Machine> && requires(Host& host, bool fault) {
  { host.finish(fault) } -> std::same_as<void>;
  { host.wrapper_hint() } -> std::convertible_to<std::string>;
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
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", printable_text(end.message).c_str());
  if (end.code == 0 && end.message.empty()) {
    const std::string hint = machine.wrapper_hint();
    if (!hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
  }
  return end.code;
}

template <HostMachine Host>
int run_on_host(Host& machine, const HostCommandLine& command_line) {
  return run_host_command(machine, [&] { run_trelvane_on_host(machine, command_line); });
}

}  // namespace tl
