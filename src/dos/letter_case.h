#pragma once
// Letter case as DOS has it: only the ASCII letters a-z and A-Z have
// another case; every other byte, code page 437's accented letters among
// them, stays as it is.

#include <algorithm>
#include <concepts>
#include <string>
#include <string_view>

namespace tl {

template <std::integral Char>
constexpr Char ascii_upper(Char c) {
  return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

template <std::integral Char>
constexpr Char ascii_lower(Char c) {
  return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

inline std::string ascii_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_upper(c);
  return result;
}

constexpr bool same_ignoring_case(char a, char b) { return ascii_upper(a) == ascii_upper(b); }

inline bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return same_ignoring_case(x, y); });
}

}  // namespace tl
