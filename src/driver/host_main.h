#pragma once
// The end of a program run on a host, the same for every host's entry: the
// run's exit code, after the host machine has been given back (told whether
// the run ended with a fault's message) and the message has gone to
// standard error as one line; after a normal end, the host's hint when no
// wrapper will carry the new PATH.

#include <cstdio>
#include <string>

#include "driver/dispatch.h"
#include "dos/dos_services.h"

namespace tl {

template <class HostMachine>
int run_on_host(HostMachine& machine, const HostCommandLine& command_line) {
  ProgramExit end;
  try {
    run_trelvane_on_host(machine, command_line);
  } catch (const ProgramExit& exit) {
    end = exit;
  }
  machine.finish(!end.message.empty());
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  if (end.code == 0 && end.message.empty()) {
    const std::string hint = machine.wrapper_hint();
    if (!hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
  }
  return end.code;
}

}  // namespace tl
