#pragma once
// DOS file names on a POSIX host. "\NAME" is NAME in the drive directory,
// a bare "NAME" is NAME in the current directory. DOS names are case-blind:
// an existing file is found whatever the letter case of its name on disk;
// a new file gets the name as the program spells it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_services.h"

namespace tl {

class HostDrive {
 public:
  HostDrive(std::filesystem::path root, std::filesystem::path current)
      : root_(std::move(root)), current_(std::move(current)) {}

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& current() const { return current_; }

  // The host path a DOS name stands for: the existing file when one matches
  // without regard to case, otherwise the name as spelled.
  std::filesystem::path host_path(std::string_view dos_name) const;

  std::unique_ptr<DosFile> open(std::string_view dos_name, FileMode mode) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path current_;
};

// The directory that stands for the root of the current drive: the
// environment's TRELVANE_DRIVE, else the home directory.
std::filesystem::path host_drive_directory(const char* trelvane_drive, const char* home);

}  // namespace tl
