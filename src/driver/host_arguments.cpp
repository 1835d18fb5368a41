#include "driver/host_arguments.h"

namespace tl {

namespace {

StoreCommand store_command_named(const std::string& argument) {
  const struct {
    std::string_view name;
    StoreCommand command;
  } commands[] = {{"--export", StoreCommand::Export}, {"--import", StoreCommand::Import},
                  {"--use", StoreCommand::Use}, {"--check", StoreCommand::Check}};
  for (const auto& known : commands)
    if (argument == known.name) return known.command;
  return StoreCommand::None;
}

}  // namespace

HostCommandLine read_host_command_line(std::vector<std::string> words) {
  HostCommandLine command_line;
  if (!words.empty()) {
    const std::string& argument = words.front();
    if (argument == "--help" || argument == "-h") {
      words.front() = "/?";
    } else if (argument == "--version") {
      command_line.version = true;
    } else {
      command_line.store_command = store_command_named(argument);
    }
  }
  command_line.words = std::move(words);
  return command_line;
}

}  // namespace tl
