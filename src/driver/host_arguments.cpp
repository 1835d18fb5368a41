#include "driver/host_arguments.h"

namespace tl {

namespace {

StoreCommand store_command_named(const std::string& argument) {
  const struct {
    std::string_view name;
    StoreCommand command;
  } commands[] = {{"--export", StoreCommand::Export},
                  {"--import", StoreCommand::Import},
                  {"--use", StoreCommand::Use},
                  {"--check", StoreCommand::Check}};
  for (const auto& known : commands)
    if (argument == known.name) return known.command;
  return StoreCommand::None;
}

}  // namespace

HostCommandLine read_host_command_line(std::vector<std::string> words, DirectorySeparator separator) {
  HostCommandLine command_line;
  command_line.separator = separator;
  if (!words.empty()) {
    const std::string& argument = words.front();
    if (argument == "--help" || argument == "-h") {
      command_line.help = true;
    } else if (argument == "--version") {
      command_line.version = true;
    } else if (argument == "--undo") {
      command_line.undo = true;
    } else if (const StoreCommand command = store_command_named(argument); command != StoreCommand::None) {
      command_line.store_command = command;
    } else if (argument.starts_with("-")) {
      command_line.unknown_option = argument;
    }
  }
  command_line.words = std::move(words);
  return command_line;
}

}  // namespace tl
