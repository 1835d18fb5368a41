#include "batch/batch_file.h"

#include <string>

namespace tl {

namespace {

// Creates or truncates \do.bat and writes the command into it, with no line
// end. A file that cannot be written fully (a read-only file among them)
// ends the program with exit code 2, so that exit code 0 always means do.bat
// holds what the run meant.
void write_batch(Machine& machine, std::string_view command) {
  DosServices& dos = machine.dos();
  FileFault fault;
  auto file = dos.open_file(batch_file_name, FileMode::Write, fault);
  const bool written = file && file->write(command.data(), command.size()) && file->close();
  if (!written) {
    if (file) fault = file->fault();
    std::string message = "tl: cannot write the batch file " + dos.describe_file(batch_file_name);
    if (!fault.reason.empty()) message += ": " + fault.reason;
    dos.fail(message);
  }
}

}  // namespace

void write_exit_batch(Machine& machine) { write_batch(machine, exit_batch_command); }

void write_path_batch(Machine& machine, std::string_view path) {
  std::string command(path_batch_command);
  command += path;
  write_batch(machine, command);
  end_run(machine);
}

void end_run(Machine& machine) {
  machine.console().clear_screen();
  machine.dos().exit(0);
}

}  // namespace tl
