#include "batch/batch_file.h"

#include <string>

namespace tl {

namespace {

// Creates or truncates \do.bat and writes the command into it, with no line
// end. A file that cannot be written fully (a read-only file among them)
// ends the program with exit code 2, so that exit code 0 always means do.bat
// holds what the run meant.
void write_batch(Machine& machine, std::string_view command, FileMode mode) {
  DosServices& dos = machine.dos();
  FileFault fault;
  auto file = dos.open_file(batch_file_name, mode, fault);
  const bool written = file && file->write(command.data(), command.size()) && file->close();
  if (!written) {
    if (file) fault = file->fault();
    std::string message = "tl: cannot write the batch file " + dos.describe_file(batch_file_name);
    if (!fault.reason.empty()) message += ": " + fault.reason;
    dos.fail(message);
  }
}

}  // namespace

// Neither waits for the disk: the reset carries nothing the user chose, and
// a new PATH is read by the wrapper at once and the file removed, so a copy
// kept safe on the disk would serve no one. Either still replaces the old
// file in one step.
void write_exit_batch(Machine& machine) { write_batch(machine, exit_batch_command, FileMode::Reset); }

void write_path_batch(Machine& machine, std::string_view path) {
  std::string command(path_batch_command);
  command += path;
  write_batch(machine, command, FileMode::Handover);
  end_run(machine);
}

// DOS cleared the screen at the end of every run, which cost nothing there.
// A terminal's screen holds the user's own work (the commands before, the
// output they gave), so a run that drew nothing (/A, /D, a new path) leaves
// it as it was; one that drew a window clears it, as DOS did.
void end_run(Machine& machine) {
  if (machine.screen().drawn_on()) machine.console().clear_screen();
  machine.dos().exit(0);
}

}  // namespace tl
