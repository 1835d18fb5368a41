#pragma once
// \do.bat, the one-line batch file that carries a new PATH out of the
// program, and the common end of a run.

#include <string_view>

#include "dos/machine.h"

namespace tl {

inline constexpr std::string_view batch_file_name = "\\do.bat";
inline constexpr std::string_view exit_batch_command = "@exit";
inline constexpr std::string_view path_batch_command = "@PATH=";

// Resets \do.bat to "@exit".
void write_exit_batch(Machine& machine);
// Writes "@PATH=" and the path into \do.bat, then ends the run.
[[noreturn]] void write_path_batch(Machine& machine, std::string_view path);
// Clears the screen, when the run drew on it, and ends the program with exit
// code 0.
[[noreturn]] void end_run(Machine& machine);

}  // namespace tl
