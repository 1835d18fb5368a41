// tl.exe: the program on Windows with a console.

#include <cstdio>
#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "platform/console_machine.h"

int main() {
  tl::ConsoleMachine machine;
  const std::vector<std::string> words = machine.command_words();
  tl::ProgramExit end;
  try {
    tl::run_trelvane(machine, words);
  } catch (const tl::ProgramExit& exit) {
    end = exit;
  }
  machine.finish();
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  return end.code;
}
