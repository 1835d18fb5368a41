#pragma once
// DOS file names on a POSIX host. "\NAME" is NAME in the drive directory,
// a bare "NAME" is NAME in the current directory. DOS names are case-blind:
// an existing file is found whatever the letter case of its name on disk;
// a new file gets the name as the program spells it. The batch file \do.bat
// may stand for a host file of its own, named by the caller.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_services.h"

namespace tl {

class HostDrive {
 public:
  // `batch_file`, when not empty, is the host file that stands for \do.bat.
  HostDrive(std::filesystem::path root, std::filesystem::path current, std::filesystem::path batch_file = {})
      : root_(std::move(root)), current_(std::move(current)), batch_file_(std::move(batch_file)) {}

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& current() const { return current_; }

  // The host path a DOS name stands for: the existing file when one matches
  // without regard to case, otherwise the name as spelled.
  std::filesystem::path host_path(std::string_view dos_name) const;

  std::unique_ptr<DosFile> open(std::string_view dos_name, FileMode mode) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path current_;
  std::filesystem::path batch_file_;
};

// The directory that stands for the root of the current drive: the
// environment's TRELVANE_DRIVE, else the home directory.
std::filesystem::path host_drive_directory(const char* trelvane_drive, const char* home);

}  // namespace tl
