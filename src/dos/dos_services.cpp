#include "dos/dos_services.h"

namespace tl {

void DosServices::exit(int code, std::string message) { throw ProgramExit{code, std::move(message)}; }

void DosServices::fail(std::string message) {
  throw ProgramExit{exit_code_surroundings, std::move(message)};
}

}  // namespace tl
