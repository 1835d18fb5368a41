#pragma once
// A PATH looked at entry by entry, for what makes a command run from
// another folder than the user thinks, or from none: a folder that is not
// there, a file in a folder's place, one folder named twice, an empty or a
// relative entry (the current folder, whichever it is when a command is
// typed), a folder whose every name an earlier one holds already, and a
// PATH longer than the command processor can set.
//
// What an entry holds is the host's to say; the rest is the text alone, so
// that a warning after a change can ask it without touching the disk.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

enum class EntryKind { Unknown, Folder, File, Missing };

// What the host can tell of one entry of a PATH.
struct PathEntryFacts {
  EntryKind kind = EntryKind::Unknown;
  // The folder as the host names it once every link is followed, so that
  // two spellings of one folder are known as one; empty when not known.
  std::string identity;
  // The names the folder holds, other than folders.
  std::vector<std::string> names;
};

// A length of the whole PATH past which the host's command processor fails.
struct PathLimit {
  std::size_t most;
  std::string_view what;
};

// How a host reads a PATH.
struct PathRules {
  std::string_view separators;  // between entries
  bool ignore_case = false;     // one folder whatever its letters' case
  bool drive_letters = false;   // an absolute entry begins "C:\" or "\\server"; else "/"
  std::vector<PathLimit> limits;
};

// DOS's and Windows' rules, or those of a POSIX host, where the PATH comes
// in the DOS form (";", from the wrapper) or the host's own (":").
PathRules path_rules(bool windows);

enum class FindingKind { Empty, Relative, Duplicate, Missing, File, Shadowed, TooLong };

struct PathFinding {
  FindingKind kind;
  std::size_t entry;  // 1 for the first; 0 for the PATH as a whole
  std::string text;   // the line for the user, names with their controls shown
};

// A PATH's text split at each `separator`, empty entries kept: "" is one
// empty entry and "/a:" two, so that joining them again gives back every
// byte.
std::vector<std::string_view> split_entries(std::string_view text, char separator);

std::vector<std::string> split_path(std::string_view path, const PathRules& rules);

// What the text alone shows: empty, relative and repeated entries, and the
// length.
std::vector<PathFinding> check_path_text(std::string_view path, const PathRules& rules);

// Every finding: the text's, and what the host says of each entry.
using EntryFactsLookup = std::function<PathEntryFacts(const std::string& entry)>;
std::vector<PathFinding> check_path(std::string_view path, const PathRules& rules, const EntryFactsLookup& facts);

// The findings of the text of `after` that `before` did not have (an entry
// repeated, empty or relative that a change brought): what a warning after
// the change names.
std::vector<PathFinding> added_text_findings(std::string_view before, std::string_view after, const PathRules& rules);

}  // namespace tl
