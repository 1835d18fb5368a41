// A message for the user where standard error is a file or a pipe, not the
// console: in the caller's code page, as cmd and its redirections read
// text. (On the console itself the message goes as its own characters.)

#include <gtest/gtest.h>

#include <string>

#include "host/windows/machine.h"

namespace tl {
namespace {

TEST(ConsoleMessage, ANameOutsideAsciiComesInTheCallersCodePage) {
  const std::string name =
      "tl: '\xC5\x81\xC3\xB3"
      "d\xC5\xBA'";  // 'Łódź', as host text
  const struct {
    unsigned int code_page;
    std::string bytes;
  } cases[] = {
      {852,
       "tl: '\x9D\xA2"
       "d\xAB'"},     // Central European: every letter has its place
      {65001, name},  // UTF-8: the text as it is
      {437,
       "tl: 'L\xA2"
       "dz'"},  // no Ł or ź: their nearest letters
  };
  for (const auto& c : cases) EXPECT_EQ(code_page_message(name, c.code_page), c.bytes) << c.code_page;
  EXPECT_EQ(code_page_message("tl: nothing to undo", 437), "tl: nothing to undo");
  EXPECT_EQ(code_page_message("", 852), "");
}

}  // namespace
}  // namespace tl
