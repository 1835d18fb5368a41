#include "host/shared/wrapper_hint.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

TEST(PrintableName, ControlCharactersAreShownAndActOnNothing) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"/home/u/do.bat", "/home/u/do.bat"},
      {"/h/\x1b]0;owned\a/do.bat", "/h/\\x1B]0;owned\\x07/do.bat"},
      {"/h/a\nb", "/h/a\\x0Ab"},
      {"/h/\x7f", "/h/\\x7F"},
      {"/h/\xc2\x9b" "2J", "/h/\\xC2\\x9B2J"},  // CSI in UTF-8
      {"/h/\xc3\xa9t\xc3\xa9", "/h/\xc3\xa9t\xc3\xa9"},  // letters stay
  };
  for (const auto& c : cases) EXPECT_EQ(printable_name(c.name), c.shown);
}

}  // namespace
}  // namespace tl
