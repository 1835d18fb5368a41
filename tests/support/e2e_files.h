#pragma once
// Files and shell words the end-to-end tests share.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace e2e {

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own in the system's temporary folder, removed with
// everything in it when the test ends.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("trelvane-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A text as one shell word.
inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Part of the menu editor's title: on the screen once the editor runs.
// A text cut or padded with blanks to `width`, as a field holds it.
inline std::string padded(const std::string& text, std::size_t width) {
  std::string result = text;
  result.resize(width, ' ');
  return result;
}

inline constexpr const char* editor_title = "Press [F10] to Save and Exit";

// \PATH.CFG as the menu editor writes it: twenty slots, each path padded
// with blanks to 70 characters, a NUL and nine zero bytes.
inline std::string editor_store(const std::vector<std::string>& texts) {
  std::string file;
  for (std::size_t i = 0; i < 20; ++i) {
    std::string slot = i < texts.size() ? texts[i] : std::string();
    slot.resize(70, ' ');
    slot.resize(80, '\0');
    file += slot;
  }
  return file;
}

}  // namespace e2e
