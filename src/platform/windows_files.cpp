// DOS files on Windows: the file's data goes to a new file beside it, which
// replaces it (written through to the disk) only when everything was
// written and closed.

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/host_files.h"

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

class ReplacingFile : public HostFile {
 public:
  ReplacingFile(std::FILE* file, fs::path temporary, fs::path target)
      : HostFile(file), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~ReplacingFile() override {
    if (!temporary_.empty()) {
      if (file_) std::fclose(file_);
      file_ = nullptr;
      DeleteFileW(temporary_.c_str());
    }
  }
  bool close() override {
    const bool written = HostFile::close();
    const bool moved = written && MoveFileExW(temporary_.c_str(), target_.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) DeleteFileW(temporary_.c_str());
    temporary_.clear();
    return moved;
  }

 private:
  fs::path temporary_;
  fs::path target_;
};

}  // namespace

fs::path HostDrive::host_path(std::string_view dos_name) const {
  std::string name(dos_name);
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  if (!batch_file_.empty() && !name.empty() && (name[0] == '\\' || name[0] == '/') &&
      same_name_ignoring_case(std::string_view(name).substr(1), "do.bat"))
    return batch_file_;
  fs::path directory = current_;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    directory = root_;
    name.erase(0, 1);
  }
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
    std::error_code error;
    if (!fs::is_regular_file(target, error)) return nullptr;
    std::FILE* file = _wfopen(target.c_str(), L"rb");
    if (!file) return nullptr;
    return std::make_unique<HostFile>(file);
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const fs::path temporary = target.parent_path() / (L"." + target.filename().native() + L"." +
                                                       std::to_wstring(GetCurrentProcessId()) + L"." +
                                                       std::to_wstring(attempt));
    std::FILE* file = _wfopen(temporary.c_str(), L"wbx");
    if (file) return std::make_unique<ReplacingFile>(file, temporary, target);
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

fs::path host_drive_directory(const char* trelvane_drive, const char* home) {
  const auto utf8_path = [](const char* text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text)));
  };
  if (trelvane_drive && *trelvane_drive) return utf8_path(trelvane_drive);
  if (home && *home) return utf8_path(home);
  return fs::path(L"C:\\");
}

}  // namespace tl
