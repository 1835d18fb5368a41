#include "dos/printable_text.h"

namespace tl {

namespace {

void append_escaped(std::string& text, unsigned char byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  text += "\\x";
  text += digits[byte >> 4];
  text += digits[byte & 0x0F];
}

// The length of the UTF-8 sequence that starts at `at`, or 0 when none
// does (a byte of another code page, or a cut sequence).
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

std::string printable_text(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      append_escaped(printable, byte);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      printable += static_cast<char>(byte);
      ++i;
      continue;
    }
    const std::size_t length = utf8_length(text, i);
    if (length == 0) {
      // Not UTF-8: a lone 0x80 to 0x9F is a C1 control to an 8-bit terminal.
      if (byte <= 0x9F)
        append_escaped(printable, byte);
      else
        printable += static_cast<char>(byte);
      ++i;
      continue;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (byte == 0xC2 && second <= 0x9F) {
      append_escaped(printable, byte);
      append_escaped(printable, second);
    } else {
      printable.append(text.substr(i, length));
    }
    i += length;
  }
  return printable;
}

}  // namespace tl
