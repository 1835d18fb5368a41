#pragma once
// The twenty stored paths as text, for a user's own files (a dotfiles
// repository diffs it line by line): one line a slot in slot order, each
// the slot's path without the blanks that pad it, an empty slot an empty
// line, every line ended by a line feed. %NAME% stays as written: the
// command processor substitutes it when the path is used, on the machine
// where it is used.
//
// Read back, a line may end in CR LF, the last may lack its end, and empty
// lines after the twentieth count for nothing; each path gets the editor's
// form (padded to 70 characters, a NUL after them), so that text made of a
// store the editor saved gives that store byte for byte.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "menu/menu_store.h"

namespace tl {

std::string stored_paths_text(const MenuStore& store);

// Why a text cannot be the stored paths: the line (1 for the first) and
// the reason.
struct StoredPathsFault {
  std::size_t line;
  std::string reason;
};

// Puts the text's paths into the slots (bytes 71-79 of each stay as they
// were), or leaves the store as it was and says which line is wrong.
std::optional<StoredPathsFault> read_stored_paths_text(std::string_view text, MenuStore& store);

}  // namespace tl
