#include "dos/printable_text.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

// What a hostile name would make a terminal do, and the letters of other
// scripts and code pages that must come through as they are.
TEST(PrintableText, ControlsAreShownAndEverythingElseIsKept) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"a window title (OSC)", "a\x1b]0;owned\x07z", "a\\x1B]0;owned\\x07z"},
      {"a cursor report (CSI 6 n)", "\x1b[6n", "\\x1B[6n"},
      {"a line end and a tab", "one\ntwo\tthree\r", "one\\x0Atwo\\x09three\\x0D"},
      {"DEL", "x\x7fy", "x\\x7Fy"},
      {"a raw C1 CSI, as an 8-bit terminal reads it",
       "\x9b"
       "6n",
       "\\x9B6n"},
      {"U+009B in UTF-8",
       "\xc2\x9b"
       "6n",
       "\\xC2\\x9B6n"},
      {"U+0085 (NEL) in UTF-8", "a\xc2\x85z", "a\\xC2\\x85z"},
      {"UTF-8 whose continuation bytes fall in 0x80 to 0x9F", "\xc4\x80 \xe2\x80\x9c \xf0\x9f\x98\x80",
       "\xc4\x80 \xe2\x80\x9c \xf0\x9f\x98\x80"},
      {"U+00A0 and Latin letters",
       "\xc2\xa0"
       "Caf\xc3\xa9",
       "\xc2\xa0"
       "Caf\xc3\xa9"},
      {"Latin-1 and code page 437 bytes",
       "Caf\xe9 \xce"
       "x",
       "Caf\xe9 \xce"
       "x"},
      {"a cut sequence before a C1 byte", "\xe2\x9b", "\xe2\\x9B"},
      {"a lead byte at the end", "end\xc2", "end\xc2"},
      {"a NUL", std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_text(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace tl
