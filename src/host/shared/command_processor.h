#pragma once
// What the DOS command processor did with do.bat after the program ended,
// done by the program itself for a shell wrapper: it takes the new PATH in
// the DOS form the program wrote ("@PATH=" and entries between ';'),
// substitutes %NAME%, %% and %0 to %9 in what was typed or stored, carries
// every entry of the current PATH verbatim, refuses what the shell could
// not be given, and hands back the PATH in the host's form with the new
// entries that are not folders.
//
// Which entries are kept: the DOS program works on the whole PATH as one
// text, so the command processor tells a kept entry by its text. An entry of
// the new PATH that equals one of the current PATH, in its DOS form, is
// that entry, and goes out as the host had it (its "%" untouched, and on a
// host whose DOS text lacks some of its characters, those too). So are the
// entries that %PATH% brings, since a value is never read again. Every
// other entry is text typed or stored, and is substituted.
//
// The forms:
//   posix  ':' between entries; the DOS form is made by putting ';' for ':'.
//          Empty entries are dropped (an empty entry would be the working
//          directory). Refused: a PATH left empty, an entry holding ':' or
//          a line end, a CR in an entry that is not kept, and a current
//          entry holding ';' that the new PATH carries (the DOS form splits
//          it).
//   cmd    ';' between entries, as DOS had them; the text goes to cmd as
//          it is, so also refused are a double quote, a character that the
//          caller's code page lacks, "?" (no character of a Windows path:
//          it stands where the DOS text lost one), "!" when the caller
//          expands !NAME!, and a PATH longer than a `set "PATH=..."` line
//          can carry.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/percent_expansion.h"

namespace tl {

enum class ShellForm { posix, cmd };

// The entry separator of a form's PATH.
char host_separator(ShellForm form);

// The longest new PATH that cmd is handed: `set "PATH=..."` on a line of at
// most 8,191 characters, with what the line around it needs.
inline constexpr std::size_t longest_cmd_path = 8100;

// What the command processor knows of the host at the end of a run.
struct CommandProcessorHost {
  ShellForm form = ShellForm::posix;
  // The current PATH in the host's form, none when it is unset.
  std::optional<std::string> current_path;
  // The program's environment, as host text (bytes on POSIX, UTF-8 on
  // Windows): what %NAME% stands for.
  VariableLookup variable;
  // The program's DOS text as host text, and host text as the program's
  // DOS text saw it; unset where the two are the same bytes (POSIX).
  std::function<std::string(std::string_view)> host_text;
  std::function<std::string(std::string_view)> dos_text;
  // Whether a host path names a folder.
  std::function<bool(const std::string&)> is_folder;
  // cmd: the caller's code page for a host text, none when one of its
  // characters has no place there. Unset: the text goes as it is.
  std::function<std::optional<std::string>(std::string_view)> code_page_text;
  // cmd: the caller reads "!NAME!" as a variable (delayed expansion).
  bool delayed_expansion = false;
};

// What became of a new PATH.
struct NewPathOutcome {
  // The one line said on standard error when the PATH stays as it is
  // ("tl: PATH unchanged: ..."); empty when it was taken.
  std::string refusal;
  // The new PATH in the host's form (cmd: in the caller's code page); none
  // when it is the current PATH already.
  std::optional<std::string> path;
  // The entries this change brought in that are not folders, in order.
  std::vector<std::string> not_folders;
  // What else the change brought that a PATH is better without: an entry
  // that repeats an earlier one, an empty or a relative one, each as a
  // line of tl --check says it.
  std::vector<std::string> added_findings;
};

// The DOS form of a host PATH: ';' between its entries.
std::string dos_form_of_path(std::string_view host_path, ShellForm form);

// The new PATH that the program wrote in DOS form (what follows "@PATH=",
// the blanks that pad a stored path still at its end), as the command
// processor gives it to the shell.
NewPathOutcome carry_new_path(const CommandProcessorHost& host, std::string_view dos_path);

// The warning after a change that brought in entries that are not folders
// (at most twenty named, then "..."), or empty.
std::string not_folders_warning(const std::vector<std::string>& entries);

// The warning after a change that brought in repeated, empty or relative
// entries, or empty.
std::string added_findings_warning(const std::vector<std::string>& findings);

// A text in single quotes as it may go to a terminal, its controls shown.
std::string quoted_for_message(std::string_view text);

}  // namespace tl
