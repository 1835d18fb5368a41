#include "driver/host_arguments.h"

namespace tl {

HostCommandLine read_host_command_line(std::vector<std::string> words) {
  HostCommandLine command_line;
  if (!words.empty()) {
    const std::string& argument = words.front();
    if (argument == "--help" || argument == "-h") {
      words.front() = "/?";
    } else if (argument == "--version") {
      command_line.version = true;
    } else if (argument == "--undo") {
      command_line.undo = true;
    }
  }
  command_line.words = std::move(words);
  return command_line;
}

}  // namespace tl
