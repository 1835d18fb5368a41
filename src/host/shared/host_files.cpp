#include "host/shared/host_files.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "dos/letter_case.h"

namespace tl {

namespace fs = std::filesystem;

namespace {

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_ignoring_case(a[i], b[i])) return false;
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

}  // namespace

// A file reset to what it most often holds already (do.bat's "@exit" at the
// start of every run): the bytes are kept until the file is closed, and the
// file is replaced only when it does not hold exactly them, so that a run
// that changes nothing writes nothing. A file that must be replaced follows
// every rule of a file opened for writing.
class ResettingFile : public DosFile {
 public:
  ResettingFile(HostDrive& drive, fs::path path) : drive_(drive), path_(std::move(path)) {}

  std::size_t read(void*, std::size_t) override { return 0; }
  bool write(const void* buffer, std::size_t size) override {
    bytes_.replace(position_, std::min(size, bytes_.size() - position_), static_cast<const char*>(buffer), size);
    position_ += size;
    return true;
  }
  bool seek(long offset) override {
    if (offset < 0) return false;
    position_ = static_cast<std::size_t>(offset);
    if (position_ > bytes_.size()) bytes_.resize(position_, '\0');
    return true;
  }
  long tell() override { return static_cast<long>(position_); }
  bool close() override {
    if (closed_) return false;
    closed_ = true;
    if (drive_.holds(path_, bytes_)) return true;
    if (!drive_.make_root_for(path_, fault_)) return false;
    auto file = drive_.open_for_writing(path_, FileMode::Reset, fault_);
    if (!file) return false;
    if (file->write(bytes_.data(), bytes_.size()) && file->close()) return true;
    fault_ = file->fault();
    return false;
  }
  FileFault fault() const override { return fault_; }

 private:
  HostDrive& drive_;
  fs::path path_;
  std::string bytes_;
  std::size_t position_ = 0;
  bool closed_ = false;
  FileFault fault_;
};

HostDrive::HostDrive(fs::path root, fs::path current, fs::path batch_file)
    : root_(std::move(root)),
      current_(std::move(current)),
      batch_file_(std::move(batch_file)),
      batch_folder_(batch_file_.empty() ? nullptr : hold_batch_folder(batch_file_)) {}

HostDrive::HostDrive(std::function<DriveFolder()> find_root, fs::path current, fs::path batch_file)
    : current_(std::move(current)),
      batch_file_(std::move(batch_file)),
      batch_folder_(batch_file_.empty() ? nullptr : hold_batch_folder(batch_file_)),
      find_root_(std::move(find_root)) {}

bool HostDrive::holds(const fs::path& path, std::string_view bytes) {
  FileFault fault;
  const auto file = open_for_reading(path, fault);
  if (!file) return false;
  std::string held(bytes.size() + 1, '\0');
  const std::size_t count = file->read(held.data(), held.size());
  file->close();
  return count == bytes.size() && std::string_view(held.data(), count) == bytes;
}

fs::path HostDrive::host_path(std::string_view dos_name) const {
  std::string name(dos_name);
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);  // a drive letter names the current drive
  if (!batch_file_.empty() && !name.empty() && (name[0] == '\\' || name[0] == '/') &&
      same_name_ignoring_case(std::string_view(name).substr(1), "do.bat"))
    return batch_file_;
  fs::path directory = current_;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    directory = root();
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

bool HostDrive::make_root_for(const fs::path& path, FileFault& fault) {
  const fs::path& folder = root();
  if (!make_root_ || path.parent_path() != (folder / "x").parent_path()) return true;
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  return make_private_folders(folder, fault);
}

const fs::path& HostDrive::root() const {
  if (find_root_) {
    const DriveFolder found = find_root_();
    find_root_ = nullptr;
    root_ = found.path;
    if (found.made_on_write) make_root_ = true;
  }
  return root_;
}

// A bare name is a file of the current directory, as on DOS; one that is
// not there is looked for in the folders that hold the program's own files.
// A file that another account could have put in a place (a folder others
// may write, such as /tmp, a file of theirs, a FIFO) is passed over for the
// next place, down to the installed one.
std::unique_ptr<DosFile> HostDrive::open_bare_file(std::string_view dos_name, const fs::path& path, FileFault& fault) {
  std::vector<fs::path> places{path};
  for (const fs::path& folder : bare_folders_) places.push_back(find_entry(folder, std::string(dos_name)));
  std::optional<FileFault> first;
  for (const fs::path& place : places) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(place, error))) continue;
    FileFault refused;
    if (trusted_bare_file(place, refused)) {
      if (auto file = open_for_reading(place, refused)) return file;
    }
    if (!first) first = refused;
  }
  fault = first.value_or(
      FileFault{FileProblem::Missing, std::make_error_code(std::errc::no_such_file_or_directory).message()});
  return nullptr;
}

std::unique_ptr<DosFile> HostDrive::open(std::string_view dos_name, FileMode mode, FileFault& fault) {
  fault = FileFault{};
  const fs::path path = host_path(dos_name);
  if (mode == FileMode::Reset) return std::make_unique<ResettingFile>(*this, path);
  if (mode == FileMode::Read) {
    if (dos_name.find_first_of("\\/:") == std::string_view::npos) return open_bare_file(dos_name, path, fault);
    return open_for_reading(path, fault);
  }
  if (!make_root_for(path, fault)) return nullptr;
  return open_for_writing(path, mode, fault);
}

namespace {

// The standard input, read as it comes; another program's to close.
class StandardInput : public DosFile {
 public:
  std::size_t read(void* buffer, std::size_t size) override { return std::fread(buffer, 1, size, stdin); }
  bool write(const void*, std::size_t) override { return false; }
  bool seek(long offset) override { return offset == position(); }
  long tell() override { return position(); }
  bool close() override { return std::ferror(stdin) == 0; }
  FileFault fault() const override { return {}; }

 private:
  long position() { return std::ftell(stdin) < 0 ? 0 : std::ftell(stdin); }
};

}  // namespace

std::unique_ptr<DosFile> standard_input_file() { return std::make_unique<StandardInput>(); }

PathEntryFacts path_entry_facts_on_host(const std::string& entry) {
  PathEntryFacts facts;
  const fs::path folder = path_from_host_text(entry);
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found) {
    facts.kind = EntryKind::Missing;
    return facts;
  }
  if (error) return facts;
  if (!fs::is_directory(status)) {
    facts.kind = EntryKind::File;
    return facts;
  }
  facts.kind = EntryKind::Folder;
  const fs::path canonical = fs::canonical(folder, error);
  if (!error) facts.identity = canonical.string();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (!it->is_directory(ignored)) facts.names.push_back(it->path().filename().string());
  }
  return facts;
}

bool follow_links(fs::path& path, FileFault& fault) {
  constexpr int most_links = 40;
  for (int followed = 0; followed < most_links; ++followed) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return true;
    const fs::path link = fs::read_symlink(path, error);
    if (error) {
      fault = FileFault{FileProblem::Failed, error.message()};
      return false;
    }
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  fault = FileFault{FileProblem::Failed, std::make_error_code(std::errc::too_many_symbolic_link_levels).message()};
  return false;
}

}  // namespace tl
