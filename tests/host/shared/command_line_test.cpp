#include "host/shared/command_line.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsAtBlanksAndTabsWithQuotedStretches) {
  const struct {
    const char* text;
    Words words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"/A C:\\X", {"/A", "C:\\X"}},
      {"  /d\t c:\\bin  ", {"/d", "c:\\bin"}},
      {"/A \"C:\\Program Files\\Tool\"", {"/A", "C:\\Program Files\\Tool"}},
      {"/A \"C:\\My Dir\\\"", {"/A", "C:\\My Dir\\"}},  // a backslash escapes nothing
      {"/A C:\\\"a b\"c d", {"/A", "C:\\a bc", "d"}},
      {"/A \"\"", {"/A", ""}},
      {"/A \"unclosed  tail", {"/A", "unclosed  tail"}},
      {"a&echo b", {"a&echo", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(command_line_words(c.text), c.words) << c.text;
}

TEST(CommandLine, TailFollowsTheProgramName) {
  EXPECT_EQ(command_tail("tl.exe /A C:\\X"), " /A C:\\X");
  EXPECT_EQ(command_tail("\"C:\\Program Files\\tl\\tl.exe\" /S"), " /S");
  EXPECT_EQ(command_tail("\"C:\\a b\\tl.exe\"/S"), "/S");
  EXPECT_EQ(command_tail("tl.exe"), "");
  EXPECT_EQ(command_tail("\"unclosed"), "");
  EXPECT_EQ(command_tail(""), "");
}

}  // namespace
}  // namespace tl
