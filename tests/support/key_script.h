#pragma once
// Key scripts for tests: text as the keys that type it, and scripts joined.

#include <string>
#include <vector>

#include "dos/keys.h"

namespace tl::testing {

inline std::vector<KeyCode> typed(const std::string& text) {
  std::vector<KeyCode> keys;
  for (const char c : text) keys.push_back(key_for_character(static_cast<std::uint8_t>(c)));
  return keys;
}

inline std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace tl::testing
