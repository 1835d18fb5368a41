#pragma once
// tl.cmd's side of a run, as the console machine meets it. cmd can neither
// keep a file open across a program nor read one that has no name, so here
// the hand-off file keeps its name: tl.cmd makes it in a folder of the
// run's own in %TEMP% and names it in TRELVANE_BATCH, the program answers
// into it, and tl.cmd reads the answer with one FOR /F and removes it.
//
// Before the program starts, tl.cmd has cmd echo a REM holding its
// arguments into that file: cmd.exe echoes a REM as its text stood after
// %* was put in and parses none of it, so quotes, "&", "|", "<", ">" and
// "^" come over exactly as the caller's cmd handed them to tl.cmd, in the
// console's code page. Wine's cmd echoes nothing inside a block; the file
// is then empty, and tl.cmd hands the arguments over in variables instead
// (tl_cmd_arguments).
//
// Everything of tl.cmd's is taken only for a run of tl.cmd's: TRELVANE_BATCH
// names a file that is there, and TRELVANE_UNDO is set beside it. A
// TRELVANE_ARGUMENTS that a direct run of trelvane.exe inherits is no
// command line.
//
// The answer is nothing (the PATH and the undo state stay), or lines ended
// by CR LF, each a name, "?" and a text: "PATH?" and the new PATH in the
// console's code page, only when the PATH changes, then "tl_undo?" and the
// undo state. tl.cmd sets each name to its text with `set "%%a=%%b"` from a
// FOR variable, which cmd puts in after it has parsed the line: quotes,
// "&", "^" and "%" in the text stay text. ("?" can stand first in neither
// text: the new PATH never holds one, the state begins with its mark.)

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// The arguments that cmd's echo of tl.cmd's REM holds, as the bytes the
// echo wrote; none when the file holds no such echo.
std::optional<std::string> echoed_arguments(std::string_view echo);

// The undo state in the form tl.cmd keeps it in, and back. The kept form has
// no "%" (wine's cmd expands one once more even in a variable's value), no
// "!" (a caller's delayed expansion would take it) and no double quote (it
// stands inside one on tl.cmd's line).
std::string state_for_cmd(std::string_view state);
std::string state_from_cmd(std::string_view kept);

// The longest undo state tl.cmd is handed, in its kept form: its line
// `set "TRELVANE_UNDO=..."` must stay within cmd's 8,191 characters.
inline constexpr std::size_t longest_cmd_state = 8000;

// The hand-off's answer (two lines ended by "\n", or nothing) in tl.cmd's
// lines; the oldest steps of the undo state go while it is longer than
// `longest_state` in its kept form.
std::string answer_for_cmd(std::string_view answer, std::size_t longest_state = longest_cmd_state);

}  // namespace tl
