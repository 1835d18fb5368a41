#include "menu/stored_sets.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace tl {

namespace {

// The menu editor's field: 70 positions, each taking 0x20 to 0x7E.
constexpr std::size_t path_width = 70;

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string character_name(unsigned char c) {
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", c);
  return name;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> path_fault(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c > 0x7E)
      return "character " + std::to_string(i + 1) + " is " + character_name(c) +
             ", but a stored path holds only the characters 0x20 to 0x7E";
  }
  if (path.size() > path_width)
    return std::to_string(path.size()) + " characters, but a stored path holds at most " + std::to_string(path_width);
  return std::nullopt;
}

}  // namespace

std::string stored_paths_text(const MenuStore& store) {
  std::string text;
  for (const MenuEntry& slot : store.slots) {
    text += without_trailing_blanks(entry_text(slot));
    text += '\n';
  }
  return text;
}

std::optional<StoredPathsFault> read_stored_paths_text(std::string_view text, MenuStore& store) {
  if (text.empty()) return StoredPathsFault{1, "the text is empty; twenty empty lines make twenty empty paths"};
  const std::vector<std::string_view> lines = lines_of(text);
  std::array<std::string_view, menu_entry_count> paths{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view path = without_trailing_blanks(lines[i]);
    if (i >= paths.size()) {
      if (!path.empty())
        return StoredPathsFault{i + 1, "there are only " + std::to_string(menu_entry_count) + " stored paths"};
      continue;
    }
    if (const auto fault = path_fault(path)) return StoredPathsFault{i + 1, *fault};
    paths[i] = path;
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    MenuEntry& slot = store.slots[i];
    std::fill(slot.begin(), slot.begin() + path_width, std::uint8_t{' '});
    std::copy(paths[i].begin(), paths[i].end(), slot.begin());
    slot[path_width] = 0;
  }
  build_entry_table(store);
  return std::nullopt;
}

}  // namespace tl
