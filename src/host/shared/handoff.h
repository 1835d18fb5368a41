#pragma once
// The hand-off between a shell wrapper and the program: the file that
// TRELVANE_BATCH names, in the wrapper's private folder, which the wrapper
// opened on a descriptor of its own before the run.
//
// At the start of the run the program opens it without following a link,
// checks it (a regular file of the user's own with one link, in a folder of
// the user's or root's that no one else may write unless it is sticky),
// empties it and removes its name, through the folder it opened. Nothing
// else can then reach it but the wrapper's descriptor; a run that dies
// leaves only an empty name, which the next call uses again.
//
// Just before the run ends the answer goes into the open, nameless file:
// nothing at all (the PATH and the undo state stay as they are), or exactly
// two lines, each ended by "\n": the new PATH in the host's form (an empty
// line when the PATH stays), and the new undo state (undo_state.h). The
// wrapper reads the two lines as data, never as code.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_services.h"

namespace tl {

// The opened, nameless hand-off file (each host's own, in its files.cpp).
class HandOffFile {
 public:
  virtual ~HandOffFile() = default;
  // Puts `answer` in place of what the file holds; false, and the fault,
  // when it cannot.
  virtual bool write_answer(std::string_view answer, FileFault& fault) = 0;
};

// Opens, checks, empties and unnames the hand-off file; null, and the
// fault, when it is refused.
std::unique_ptr<HandOffFile> open_handoff_file(const std::filesystem::path& path, FileFault& fault);

// The two lines of an answer. `path` none: the PATH stays.
std::string handoff_answer(const std::optional<std::string>& path, std::string_view undo_state);

}  // namespace tl
