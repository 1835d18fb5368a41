#pragma once
// `tl --undo`: the changes tl made to a shell's PATH, newest last, kept by
// the wrapper between runs as one line that only the program reads
// (TRELVANE_UNDO in, the hand-off's second line out).
//
// Each change is a step: the PATH before it and the PATH tl set. An undo
// takes back the newest step when the PATH is still the one that step set.
// When it is not, someone changed it since (by hand, direnv, a module), and
// the undo names the entries that it would lose and changes nothing; the
// state then notes the PATH it was asked about, so that a second undo at
// once, the PATH still the same, takes the step back all the same.
//
// The line: "tlu2", a blank and the separator it splits entries at ("%3B"
// when the newest PATH set holds a ';', else ":"), then the PATHs of the
// steps as one chain, newest first: the newest PATH set, its PATH before, the
// PATH the step before set, and so on, each after a blank. The first goes
// in full, "=" and its bytes; each other one as told from the one before it
// in the chain: "." the same, "H,T" the first H and last T entries of that
// one with "=" and the entries between them when there are any, "~" the
// PATH the step after it set, "-" unset, or "=" and the PATH in full.
// Empty entries count, so every byte comes back. After a refusal, " ?" and
// the PATH asked about, told from the newest PATH set; with neither, "tlu2"
// alone. A byte other than an ASCII letter, a digit and / . _ - + , : = @ ~
// goes as %XX (upper-case hex). The form before, "tlu1" and each step's
// PATH before and PATH set in full, is still read; a line of any other form
// counts as no steps at all.
// At most `undo_depth` steps and `longest_undo_state` bytes of the line are
// kept, the oldest dropped first.
//
// A wrapper that keeps its own copy of the PATH it last set from an answer
// (TRELVANE_SET: empty before the first) is handed "tlu3" instead: the same
// line, but for the newest PATH set, which is told from that copy (".", as
// a rule) rather than written in full. A long PATH then goes through the
// hand-off once, not twice. "tlu3" is read only beside the copy it was
// written for; without one it counts as no steps.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

inline constexpr std::size_t undo_depth = 16;
inline constexpr std::size_t longest_undo_state = 64 * 1024;

// A PATH as a shell has it: none when it is unset.
using ShellPath = std::optional<std::string>;

struct UndoStep {
  ShellPath before;
  std::string set;
  friend bool operator==(const UndoStep&, const UndoStep&) = default;
};

struct UndoState {
  std::vector<UndoStep> steps;  // oldest first
  // The PATH a refused undo asked about, when the last run was that undo.
  std::optional<ShellPath> asked;
  friend bool operator==(const UndoState&, const UndoState&) = default;
};

// What the wrapper keeps of the PATH beside its state: the PATH it last
// set from an answer, empty when none; nothing at all with a wrapper that
// keeps no copy (tl.cmd, or one from before the copy).
using KeptPath = std::optional<std::string>;

std::string encode_undo_state(const UndoState& state, const KeptPath& kept = std::nullopt);
UndoState decode_undo_state(std::string_view line, const KeptPath& kept = std::nullopt);

// Adds a change by tl, dropping the oldest steps past the bounds (of the
// line as it is written beside `kept`), and forgets an undo's question.
// Gives back the line of the state it leaves.
std::string push_undo_step(UndoState& state, UndoStep step, const KeptPath& kept = std::nullopt);

// push_undo_step on the line a wrapper handed over, read beside `kept`,
// written beside `next_kept`: the line of the state after the change.
// Each PATH of the chain is told from the one before it, so the words of
// the older steps stay as they are, and a line of the wrapper's own form
// takes only the new words and the bounds; any other line is read whole.
std::string push_onto_undo_line(std::string_view line, const KeptPath& kept, UndoStep step, const KeptPath& next_kept);

// Whether the line ends in a refused undo's question, told without
// reading the steps.
bool undo_state_asks(std::string_view line);

// What one `tl --undo` does.
struct UndoOutcome {
  int exit_code = 0;
  std::string message;  // one line for standard error
  // The PATH to set; none when it stays as it is.
  std::optional<std::string> path;
  UndoState state;  // the state after it
};

// `current` is the shell's PATH now, in the host's form; `separator` the
// host's separator of entries.
UndoOutcome undo_one_step(const UndoState& state, const ShellPath& current, char separator);

}  // namespace tl
