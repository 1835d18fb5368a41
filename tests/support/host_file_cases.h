#pragma once
// What the host file tests of every host share: the names in a folder, a
// file written or read in one go, and a table of files that cannot be
// opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/shared/host_files.h"
#include "host/virtual/machine.h"

namespace tl::testing {

inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Opens, writes and closes; the fault of whichever step failed.
inline FileFault write_file(HostDrive& drive, std::string_view dos_name, FileMode mode, const std::string& bytes) {
  FileFault fault;
  auto file = drive.open(dos_name, mode, fault);
  if (!file) return fault;
  if (!file->write(bytes.data(), bytes.size()) || !file->close()) return file->fault();
  return fault;
}

inline void read_file(HostDrive& drive, std::string_view dos_name) {
  FileFault fault;
  if (auto file = drive.open(dos_name, FileMode::Read, fault)) file->close();
}

// PATH.CFG holding "old store", opened again for writing with "new" written
// into it and not yet closed; null when that failed.
inline std::unique_ptr<DosFile> half_written_store(VirtualMachine& vm) {
  vm.write_drive_file("PATH.CFG", "old store");
  FileFault fault;
  auto file = vm.dos.open_file("\\PATH.CFG", FileMode::Write, fault);
  if (file && !file->write("new", 3)) file.reset();
  return file;
}

struct UnopenableFile {
  const char* name;
  std::function<void(VirtualMachine&)> set_up;
  const char* dos_name;
  FileMode mode;
  FileProblem problem;
};

// Each file is refused at once, for its reason, and nothing in the drive is
// created or replaced.
inline void expect_refused_at_once(const std::vector<UnopenableFile>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualMachine vm;
    c.set_up(vm);
    const std::set<std::string> before = names_in(vm.drive_path(""));
    FileFault fault;
    EXPECT_FALSE(vm.dos.open_file(c.dos_name, c.mode, fault));
    EXPECT_EQ(fault.problem, c.problem);
    EXPECT_FALSE(fault.reason.empty());
    EXPECT_EQ(names_in(vm.drive_path("")), before) << "nothing is created or replaced";
  }
}

}  // namespace tl::testing
