#include "host/virtual/files.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tl {

namespace fs = std::filesystem;

fs::path make_temporary_directory(std::string_view prefix) {
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[9];
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(random()));
    const fs::path path = base / (std::string(prefix) + name);
    // Creating it is the test of whether the name was free.
    if (fs::create_directory(path)) return path;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

VirtualFolders::VirtualFolders()
    : base_(make_temporary_directory("trelvane-vm-")),
      drive_root_(base_ / "drive"),
      current_folder_(base_ / "current") {
  fs::create_directories(drive_root_);
  fs::create_directories(current_folder_);
}

VirtualFolders::~VirtualFolders() {
  std::error_code error;
  if (fs::remove_all(base_, error) != static_cast<std::uintmax_t>(-1) && !error) return;
  // Windows removes no file that a test left read-only; a link is left as
  // it is, whatever it points to.
  for (fs::recursive_directory_iterator it(base_, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
  }
  fs::remove_all(base_, error);
}

void VirtualFolders::write_drive_file(const std::string& name, const std::string& bytes) const {
  std::ofstream(drive_path(name), std::ios::binary) << bytes;
}

void VirtualFolders::write_current_file(const std::string& name, const std::string& bytes) const {
  std::ofstream(current_path(name), std::ios::binary) << bytes;
}

std::optional<std::string> VirtualFolders::read_drive_file(const std::string& name) const {
  std::ifstream file(drive_path(name), std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace tl
