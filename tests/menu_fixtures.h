#pragma once
// Menu stores as files for tests: slots as the editor writes them, or as
// other programs might.

#include <string>
#include <vector>

namespace tl::testing {

// A slot as the editor writes it: the text padded with blanks to 70, a NUL,
// and nine bytes that are never interpreted (zero unless given).
inline std::string editor_slot(const std::string& text, const std::string& tail = std::string(9, '\0')) {
  std::string slot = text;
  slot.resize(70, ' ');
  slot += '\0';
  slot += tail;
  slot.resize(80, '\0');
  return slot;
}

// A slot holding the text, then a NUL and zero bytes.
inline std::string short_slot(const std::string& text) {
  std::string slot = text;
  slot.resize(80, '\0');
  return slot;
}

// Twenty slots as the editor writes them; missing texts are empty.
inline std::string editor_store(const std::vector<std::string>& texts) {
  std::string file;
  for (std::size_t i = 0; i < 20; ++i) file += editor_slot(i < texts.size() ? texts[i] : std::string());
  return file;
}

// Twenty slots of the given short texts.
inline std::string short_store(const std::vector<std::string>& texts) {
  std::string file;
  for (std::size_t i = 0; i < 20; ++i) file += short_slot(i < texts.size() ? texts[i] : std::string());
  return file;
}

// The 70-character text of slot i of a file as the editor writes it.
inline std::string slot_text(const std::string& file, std::size_t i) { return file.substr(80 * i, 70); }

inline std::string padded(const std::string& text, std::size_t width) {
  std::string result = text;
  result.resize(width, ' ');
  return result;
}

}  // namespace tl::testing
