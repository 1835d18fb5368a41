#pragma once
// The virtual machine's files: a new temporary folder of the run's own,
// with the drive's root and the current folder in it, removed with the
// machine. The DOS names in them are looked up as on any host (HostDrive).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// A new, empty directory in the system's temporary directory, its name
// `prefix` and random characters.
std::filesystem::path make_temporary_directory(std::string_view prefix);

class VirtualFolders {
 public:
  VirtualFolders();
  ~VirtualFolders();
  VirtualFolders(const VirtualFolders&) = delete;
  VirtualFolders& operator=(const VirtualFolders&) = delete;

  const std::filesystem::path& drive_root() const { return drive_root_; }
  const std::filesystem::path& current_folder() const { return current_folder_; }

  std::filesystem::path drive_path(const std::string& name) const { return drive_root_ / name; }
  std::filesystem::path current_path(const std::string& name) const { return current_folder_ / name; }
  void write_drive_file(const std::string& name, const std::string& bytes) const;
  std::optional<std::string> read_drive_file(const std::string& name) const;
  void write_current_file(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path base_;
  std::filesystem::path drive_root_;
  std::filesystem::path current_folder_;
};

}  // namespace tl
