#include "host/shared/wrapper_hint.h"

namespace tl {

std::string printable_name(std::string_view name) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  const auto escape = [&](unsigned char byte) {
    text += "\\x";
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      escape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      escape(byte);
      escape(next);
      ++i;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

}  // namespace tl
