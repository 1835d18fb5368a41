#pragma once
// The commands that work on the current PATH without a screen of their own:
// show it (/S), append a directory (/A), delete one (/D).

#include <optional>
#include <string>

#include "dos/machine.h"

namespace tl {

// Shows the title and the current PATH; exit code 1.
[[noreturn]] void show_path(Machine& machine);
// The current PATH, ";" and the directory, as the new PATH.
[[noreturn]] void append_directory(Machine& machine, const std::optional<std::string>& directory);
// The current PATH and ";", less the first match of the directory and ";",
// as the new PATH.
[[noreturn]] void delete_directory(Machine& machine, const std::optional<std::string>& directory);

// The text of /D: the first occurrence of `pattern` in `text` that begins
// an entry (at the start or just after a ";") removed; letters compared
// without regard to case when `ignore_case`, else exactly.
void remove_first_match(std::string& text, const std::string& pattern, bool ignore_case);

}  // namespace tl
