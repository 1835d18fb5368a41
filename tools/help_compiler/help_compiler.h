#pragma once
// The help compiler: turns the readable help source into PATH.HLP, a header
// line, the index of 36-byte records and the categories' texts, with every
// offset computed.
//
// The source, line by line:
//   @title TEXT            the rest of the header line after "*I "
//   @define NAME TEXT      {NAME} in a text line stands for TEXT
//   @category NUMBER NAME  starts a category (number 1-32767, name of at
//                          most 29 characters)
//   @page                  a page break
//   @rem ...               a comment
//   @@...                  a text line that begins with "@"
//   @if HOST...            the lines up to @else or @endif count only when
//   @else                  the help is compiled for one of the hosts named
//   @endif                 (posix, windows: the host's folder), the lines
//                          after @else only when it is not; no @if inside
//                          another
//   anything else          a text line of the current category
// In text lines "^Name^" is a cross-reference to the category Name, "^^" a
// caret; "{ESC}" is the escape byte 0x1B, "{xHH}" the byte HH, "{{" a brace,
// and {NAME} a definition. Each text line must show in at most 75 columns,
// each page hold at most 20 lines and 30 cross-references, and each
// cross-reference name a category, open and close on its line and have no
// escape sequence before it on the line.

#include <string>
#include <string_view>
#include <vector>

namespace tl {

struct HelpCompilation {
  std::string bytes;                // the help file, when there are no errors
  std::vector<std::string> errors;  // "line N: what is wrong"
};

// `host` names the host the help file is for, as @if names it.
HelpCompilation compile_help_source(std::string_view source, std::string_view host);

}  // namespace tl
