#pragma once
// The hand-off between a shell wrapper and the program: what TRELVANE_BATCH
// names, which the wrapper opened before the run. Two forms:
//
// - A file in the wrapper's private folder, opened on a descriptor of the
//   wrapper's own (tcsh, elvish, xonsh, and cmd's in TEMP). At the start of
//   the run the program opens it without following a link, checks it (a
//   regular file of the user's own with one link, in a folder of the user's
//   or root's that no one else may write unless it is sticky), empties it
//   and removes its name, through the folder it opened. Nothing else can
//   then reach it but the wrapper's descriptor; a run that dies leaves only
//   an empty name, which the next call uses again. Just before the run
//   ends the answer goes into the open, nameless file: nothing at all (the
//   PATH and the undo state stay as they are), or exactly two lines, each
//   ended by "\n": the new PATH in the host's form (an empty line when the
//   PATH stays), and the new undo state (undo_state.h).
// - On POSIX, "/dev/fd/N": descriptor N as the program found it, the write
//   end of a pipe the wrapper's shell reads (a command substitution), or
//   the nameless file ksh93 uses for one; of the user's own, and no other
//   kind. Nothing is made or named on disk. The same two lines go as the
//   run ends, once, and after them a line ".", so that the wrapper, whose
//   shell drops the line ends at the end of what it reads, tells a whole
//   answer from one a killed run cut short.
//
// The wrapper reads the lines as data, never as code.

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
