#pragma once
// The command line as one text, as DOS and Windows hand it to a program.
// The C start-up code splits it into words at blanks and tabs; a double
// quote begins or ends a stretch in which blanks and tabs belong to the
// word, and the quotes themselves go. A backslash is an ordinary character,
// as paths are full of them.

#include <string>
#include <string_view>
#include <vector>

namespace tl {

std::vector<std::string> command_line_words(std::string_view text);

// The text after the program's name on a command line that begins with it:
// a name in double quotes ends at the closing quote, any other at the first
// blank or tab.
std::string_view command_tail(std::string_view line);

}  // namespace tl
