#include "dos/dos_services.h"

#include "dos/printable_text.h"

namespace tl {

// A message names files, folders and the host's reasons, all text from
// outside: it reaches the terminal with its controls shown, never obeyed.
void DosServices::exit(int code, std::string message) { throw ProgramExit{code, printable_text(message)}; }

void DosServices::fail(std::string message) { throw ProgramExit{exit_code_surroundings, printable_text(message)}; }

std::unique_ptr<DosFile> DosServices::open_named_file(std::string_view, FileFault& fault) {
  fault = FileFault{FileProblem::Missing, "no such file"};
  return nullptr;
}

std::unique_ptr<DosFile> DosServices::open_private_file(std::string_view, FileMode, FileFault& fault) {
  fault = FileFault{FileProblem::Unwritable, "there is no private folder"};
  return nullptr;
}

PathEntryFacts DosServices::path_entry_facts(const std::string&) { return {}; }

std::string current_path(DosServices& dos) { return dos.environment_variable("PATH").value_or(""); }

}  // namespace tl
