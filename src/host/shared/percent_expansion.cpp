#include "host/shared/percent_expansion.h"

#include "dos/letter_case.h"

namespace tl {

namespace {

bool is_name_character(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  switch (c) {
    case '%':
    case '=':
    case ';':
    case ':':
    case '\\':
    case '/':
    case ' ': return false;
    default: return true;
  }
}

// The length of the substitution that the % at `at` starts, 0 for none.
// It reads no further than the first character that is not a name's, so a
// text is read at most twice.
std::size_t substitution_length(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return 0;
  const char next = text[at + 1];
  if (next == '%' || (next >= '0' && next <= '9')) return 2;
  std::size_t end = at + 1;
  while (end < text.size() && is_name_character(static_cast<unsigned char>(text[end]))) ++end;
  if (end == at + 1 || end == text.size() || text[end] != '%') return 0;
  return end + 1 - at;
}

}  // namespace

std::string expand_percent_signs(std::string_view text, const VariableLookup& lookup) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t sign = text.find('%', at);
    if (sign == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, sign - at));
    const std::size_t length = substitution_length(text, sign);
    at = sign + (length == 0 ? 1 : length);
    if (length == 0) {
      out += '%';
    } else if (text[sign + 1] == '%') {
      out += '%';
    } else if (length > 2) {
      const std::string name(text.substr(sign + 1, length - 2));
      std::optional<std::string> value = lookup(name);
      if (!value) {
        const std::string upper = ascii_upper(name);
        if (upper != name) value = lookup(upper);
      }
      if (value) out += *value;
    }
  }
  return out;
}

bool percent_expansion_changes(std::string_view text) {
  for (std::size_t sign = text.find('%'); sign != std::string_view::npos; sign = text.find('%', sign + 1))
    if (substitution_length(text, sign) > 0) return true;
  return false;
}

}  // namespace tl
