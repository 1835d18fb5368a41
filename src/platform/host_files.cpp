#include "platform/host_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace tl {

namespace fs = std::filesystem;

namespace {

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The entry of `directory` named `name`, the exact spelling first, else any
// spelling that differs only in case; `name` itself when there is none.
fs::path find_entry(const fs::path& directory, const std::string& name) {
  std::error_code error;
  if (fs::exists(directory / name, error)) return directory / name;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (same_name_ignoring_case(entry, name)) return it->path();
  }
  return directory / name;
}

class HostFile : public DosFile {
 public:
  explicit HostFile(std::FILE* file) : file_(file) {}
  ~HostFile() override {
    if (file_) std::fclose(file_);
  }
  std::size_t read(void* buffer, std::size_t size) override {
    return file_ ? std::fread(buffer, 1, size, file_) : 0;
  }
  bool write(const void* buffer, std::size_t size) override {
    return file_ && std::fwrite(buffer, 1, size, file_) == size;
  }
  bool seek(long offset) override { return file_ && std::fseek(file_, offset, SEEK_SET) == 0; }
  long tell() override { return file_ ? std::ftell(file_) : -1; }
  bool close() override {
    if (!file_) return false;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
  }

 protected:
  std::FILE* file_;
};

// A file being written: the data goes to a new file beside the target, which
// replaces the target only when everything was written and closed, so a full
// disk never leaves a cut file behind.
class ReplacingFile : public HostFile {
 public:
  ReplacingFile(std::FILE* file, fs::path temporary, fs::path target)
      : HostFile(file), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~ReplacingFile() override {
    if (!temporary_.empty()) {
      if (file_) std::fclose(file_);
      file_ = nullptr;
      ::unlink(temporary_.c_str());
    }
  }
  bool close() override {
    const bool written = HostFile::close();
    const bool renamed = written && std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!renamed) ::unlink(temporary_.c_str());
    temporary_.clear();
    return renamed;
  }

 private:
  fs::path temporary_;
  fs::path target_;
};

mode_t mode_for_new_file(const fs::path& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

fs::path HostDrive::host_path(std::string_view dos_name) const {
  std::string name(dos_name);
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);  // a drive letter names the current drive
  if (!batch_file_.empty() && !name.empty() && (name[0] == '\\' || name[0] == '/') &&
      same_name_ignoring_case(std::string_view(name).substr(1), "do.bat"))
    return batch_file_;
  fs::path directory = current_;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    directory = root_;
    name.erase(0, 1);
  }
  // Directories on the way are taken as they are spelled; only the file's own
  // name is looked up without regard to case.
  std::string::size_type slash;
  while ((slash = name.find_first_of("\\/")) != std::string::npos) {
    directory = find_entry(directory, name.substr(0, slash));
    name.erase(0, slash + 1);
  }
  return find_entry(directory, name);
}

std::unique_ptr<DosFile> HostDrive::open(std::string_view dos_name, FileMode mode) const {
  const fs::path target = host_path(dos_name);
  if (mode == FileMode::Read) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return nullptr;
    std::FILE* file = std::fopen(target.c_str(), "rb");
    if (!file) return nullptr;
    return std::make_unique<HostFile>(file);
  }
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) return nullptr;
  ::fchmod(descriptor, mode_for_new_file(target));
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    ::close(descriptor);
    ::unlink(pattern.c_str());
    return nullptr;
  }
  return std::make_unique<ReplacingFile>(file, fs::path(pattern), target);
}

fs::path host_drive_directory(const char* trelvane_drive, const char* home) {
  if (trelvane_drive && *trelvane_drive) return fs::path(trelvane_drive);
  if (home && *home) return fs::path(home);
  if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir) return fs::path(account->pw_dir);
  return fs::path("/");
}

}  // namespace tl
