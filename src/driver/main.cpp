// tl: the program on a POSIX host with a terminal.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/dispatch.h"
#include "platform/terminal_machine.h"

int main(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);

  const tl::HostCommandLine command_line = tl::read_host_command_line(std::move(words));

  tl::TerminalMachine machine;
  tl::ProgramExit end;
  try {
    tl::run_trelvane_on_host(machine, command_line);
  } catch (const tl::ProgramExit& exit) {
    end = exit;
  }
  machine.finish(!end.message.empty());
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  return end.code;
}
