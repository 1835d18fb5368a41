// Host files on POSIX: opened without waiting, written beside and renamed
// over, with the signals held back meanwhile (see host_files.h).

#include "host/shared/host_files.h"
#include "host/shared/stream_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

namespace tl {

namespace fs = std::filesystem;

namespace {

constexpr const char* not_regular_reason = "not a regular file";

FileFault fault_of(FileProblem problem, int error) { return FileFault{problem, std::strerror(error)}; }

FileStamp stamp_of(const struct stat& status) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  stamp.size = static_cast<std::int64_t>(status.st_size);
  stamp.modified_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.changed_ns = static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
  return stamp;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// --- Signals while a file is being written ---------------------------------

// From the moment the new file exists until it has replaced the target or
// is gone again, every signal that can be held back waits: one that ends
// the program then ends it with no half-written file left behind, and the
// handlers need to know of no file. The first hold blocks the signals and
// the last release lets them through again.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t all;
    sigfillset(&all);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &all, &before);
    if (holds_++ == 0) before_ = before;
  }
  ~SignalsHeldBack() { release(); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  void release() {
    if (released_) return;
    released_ = true;
    if (--holds_ == 0) ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  }

 private:
  static inline int holds_ = 0;
  static inline sigset_t before_{};
  bool released_ = false;
};

// Creates the new file beside the target; the caller holds the signals back.
int create_file_beside(const fs::path& target, std::string& name) {
  name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  return ::mkstemp(name.data());
}

// --- Open files ------------------------------------------------------------

// A file being written: the data goes to a new file beside the target, which
// is flushed to the disk and then replaces the target, and only when
// everything was written, so a full disk never leaves a cut file behind.
// Written back, it replaces the target only while no other program has
// changed it since it was read: the check and the rename run under a lock
// on the target that every run takes for them, so no moment is left between.
class ReplacingFile : public StreamFile {
 public:
  ReplacingFile(std::FILE* file, std::string temporary, fs::path target, std::optional<FileStamp> expected,
                bool flushed, std::unique_ptr<SignalsHeldBack> held)
      : StreamFile(file),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        expected_(expected),
        flushed_(flushed),
        held_(std::move(held)) {}
  ~ReplacingFile() override {
    if (!temporary_.empty()) {
      drop_stream();
      discard();
    }
  }
  bool close() override {
    if (temporary_.empty()) return false;
    bool written = flush_stream();
    // The data is on the disk before the name points at it.
    if (written && flushed_ && ::fdatasync(::fileno(file_)) != 0) {
      note_failure(errno);
      written = false;
    }
    if (!StreamFile::close()) written = false;
    const bool replaced = written && (expected_ ? replace_if_unchanged() : replace());
    if (replaced) {
      if (flushed_) flush_folder();
    } else {
      discard();
    }
    temporary_.clear();
    held_->release();
    return replaced;
  }

 private:
  bool replace() {
    if (std::rename(temporary_.c_str(), target_.c_str()) == 0) return true;
    note_failure(errno);
    return false;
  }

  void changed() { fault_ = FileFault{FileProblem::Changed, "another program changed it since it was read"}; }

  bool replace_if_unchanged() {
    if (!expected_->exists) return create_if_still_missing();
    // A run that waited for the lock may find that the file it locked was
    // replaced meanwhile: it looks again at the file now under the name.
    for (int attempt = 0; attempt < 16; ++attempt) {
      const int held = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (held < 0) {
        if (errno == ENOENT) {
          changed();
        } else {
          note_failure(errno);
        }
        return false;
      }
      while (::flock(held, LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat locked {};
      struct stat named {};
      if (::fstat(held, &locked) != 0 || ::stat(target_.c_str(), &named) != 0 || !same_file(locked, named)) {
        ::close(held);
        continue;
      }
      const bool unchanged = stamp_of(locked) == *expected_;
      const bool replaced = unchanged && replace();
      if (!unchanged) changed();
      ::close(held);  // and the lock with it
      return replaced;
    }
    changed();
    return false;
  }

  // It was missing when read: it is created only if it still is, in one
  // step that fails when another program has created it meanwhile.
  bool create_if_still_missing() {
    if (::link(temporary_.c_str(), target_.c_str()) == 0) {
      ::unlink(temporary_.c_str());
      return true;
    }
    if (errno == EEXIST) {
      changed();
      return false;
    }
    // A file system without hard links: the check and the rename, as close
    // together as it allows.
    struct stat status {};
    if (::lstat(target_.c_str(), &status) == 0) {
      changed();
      return false;
    }
    return replace();
  }

  void flush_folder() {
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
  }

  void discard() { ::unlink(temporary_.c_str()); }

  std::string temporary_;
  fs::path target_;
  std::optional<FileStamp> expected_;
  bool flushed_;
  std::unique_ptr<SignalsHeldBack> held_;
};

// Whether this user may write the existing file, as the host's own checks
// say. One who passes every check (root) still finds a file that no one may
// write (chmod a-w) read-only, as DOS's read-only attribute holds for every
// program.
bool may_write(const fs::path& path, const struct stat& status, FileFault& fault) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    fault = fault_of(FileProblem::Unwritable, errno);
    return false;
  }
  if (::geteuid() == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    fault = FileFault{FileProblem::Unwritable, "the file is read-only"};
    return false;
  }
  return true;
}

mode_t mode_for_new_file() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int open_regular_file(const fs::path& path, FileFault& fault) {
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    const int error = errno;
    fault = fault_of(error == ENOENT ? FileProblem::Missing : error == ENXIO ? FileProblem::NotRegular
                                                                              : FileProblem::Unreadable,
                     error);
    return -1;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    fault = FileFault{FileProblem::NotRegular, not_regular_reason};
    return -1;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

std::unique_ptr<DosFile> HostDrive::open_for_reading(const fs::path& path, FileFault& fault) {
  const int descriptor = open_regular_file(path, fault);
  if (descriptor < 0) {
    if (fault.problem == FileProblem::Missing) read_stamps_[path.string()] = FileStamp{};
    return nullptr;
  }
  struct stat status {};
  ::fstat(descriptor, &status);
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (!file) {
    fault = fault_of(FileProblem::Failed, errno);
    ::close(descriptor);
    return nullptr;
  }
  read_stamps_[path.string()] = stamp_of(status);
  return std::make_unique<StreamFile>(file);
}

std::unique_ptr<DosFile> HostDrive::open_for_writing(const fs::path& path, FileMode mode, FileFault& fault) {
  fs::path target = path;
  if (!follow_links(target, fault)) return nullptr;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) {
    fault = fault_of(FileProblem::Unwritable, errno);
    return nullptr;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    fault = FileFault{FileProblem::NotRegular, not_regular_reason};
    return nullptr;
  }
  if (exists && !may_write(target, existing, fault)) return nullptr;

  auto held = std::make_unique<SignalsHeldBack>();
  std::string temporary;
  const int descriptor = create_file_beside(target, temporary);
  if (descriptor < 0) {
    fault = fault_of(FileProblem::Unwritable, errno);
    return nullptr;
  }
  // The new file keeps the old one's permissions and, where this user may
  // give them, its owner and group.
  ::fchmod(descriptor, exists ? existing.st_mode & 07777 : mode_for_new_file());
  if (exists && ::fchown(descriptor, existing.st_uid, existing.st_gid) != 0) {
    // Another owner is only for root to give; the file is then this user's.
  }
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    fault = fault_of(FileProblem::Failed, errno);
    ::close(descriptor);
    ::unlink(temporary.c_str());
    return nullptr;
  }
  std::optional<FileStamp> expected;
  if (mode == FileMode::WriteBack) {
    if (const auto read = read_stamps_.find(path.string()); read != read_stamps_.end()) expected = read->second;
  }
  return std::make_unique<ReplacingFile>(file, std::move(temporary), std::move(target), expected,
                                         mode != FileMode::Reset, std::move(held));
}

fs::path path_from_host_text(std::string_view text) { return fs::path(text); }

// The XDG base directory rules: $XDG_CONFIG_HOME when it is an absolute
// name (a relative one is ignored), else ~/.config.
UserFolders user_folders(const HostSetting& setting) {
  UserFolders folders;
  if (const auto home = setting("HOME"); home && !home->empty())
    folders.home = *home;
  else if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
    folders.home = account->pw_dir;
  else
    folders.home = "/";
  const auto config = setting("XDG_CONFIG_HOME");
  const fs::path config_home = config && !config->empty() && (*config)[0] == '/' ? fs::path(*config)
                                                                                  : folders.home / ".config";
  folders.settings = config_home / "trelvane";
  return folders;
}

bool make_private_folders(const fs::path& folder, FileFault& fault) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !make_private_folders(parent, fault)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && fs::is_directory(folder, error))) return true;
  fault = FileFault{FileProblem::Unwritable, "cannot make the folder " + folder.string() + ": " + std::strerror(errno)};
  return false;
}

}  // namespace tl
