// tl: the program on a POSIX host with a terminal.

#include <cstdio>
#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "platform/terminal_machine.h"

int main(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);

  tl::TerminalMachine machine;
  tl::ProgramExit end;
  try {
    tl::run_trelvane(machine, words);
  } catch (const tl::ProgramExit& exit) {
    end = exit;
  }
  machine.finish(!end.message.empty());
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  return end.code;
}
