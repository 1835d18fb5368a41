#include "dos/dos_services.h"

namespace tl {

void DosServices::exit(int code, std::string message) { throw ProgramExit{code, std::move(message)}; }

void DosServices::fail(std::string message) {
  throw ProgramExit{exit_code_surroundings, std::move(message)};
}

void read_current_path(DosServices& dos, std::string& working_path) {
  working_path = dos.environment_variable("PATH").value_or("");
}

}  // namespace tl
