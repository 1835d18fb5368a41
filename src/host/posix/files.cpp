// Host files on POSIX: opened without waiting, written to a new file in the
// target's folder (one without a name, where Linux offers it) and renamed
// over the target, with the signals held back meanwhile (see host_files.h).

#include "host/shared/handoff.h"
#include "host/shared/host_dos.h"
#include "host/shared/host_files.h"
#include "host/shared/stream_file.h"

#include <fcntl.h>
#include <signal.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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

// --- Folders and descriptors ---------------------------------------------

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(std::exchange(other.descriptor_, -1));
    return *this;
  }
  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }
  void reset(int descriptor = -1) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_;
};

}  // namespace

struct HeldFolder {
  Descriptor descriptor;
  FileFault fault;  // why there is no descriptor
  int error = 0;    // and errno's word for it, when it could not be opened
};

namespace {

std::shared_ptr<HeldFolder> open_folder(const fs::path& folder) {
  auto held = std::make_shared<HeldFolder>();
  const fs::path name = folder.empty() ? fs::path(".") : folder;
  held->descriptor.reset(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!held->descriptor) {
    held->error = errno;
    held->fault = fault_of(FileProblem::Unwritable, errno);
  }
  return held;
}

constexpr const char* link_reason = "a symbolic link, which is not followed there";
constexpr const char* others_link_reason = "a symbolic link of another user's, which is not followed";

bool owned_by_user_or_root(const struct stat& status) { return status.st_uid == ::geteuid() || status.st_uid == 0; }

// Whether others may put a file of theirs in the folder, or take one away:
// a folder that others may write and that is not sticky.
bool open_to_others(const struct stat& status) {
  return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0;
}

// A folder the program writes into must be the user's own or the system's,
// and one that others may write must be sticky, so that no one else can
// swap a file of the user's for one of theirs.
std::optional<FileFault> folder_fault(int folder) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) return fault_of(FileProblem::Unwritable, errno);
  if (!owned_by_user_or_root(status)) return FileFault{FileProblem::Unwritable, "its folder belongs to another user"};
  if (open_to_others(status)) return FileFault{FileProblem::Unwritable, "other users may write its folder"};
  return std::nullopt;
}

// The folder opened and checked by those rules.
std::shared_ptr<HeldFolder> hold_folder_to_write(const fs::path& folder) {
  auto held = open_folder(folder);
  if (!held->descriptor) return held;
  if (const auto fault = folder_fault(held->descriptor.get())) {
    held->fault = *fault;
    held->descriptor.reset();
  }
  return held;
}

// A regular file of the folder, opened for reading without waiting; with
// `no_link`, a link in its place is refused, not followed.
int open_regular_at(int folder, const char* name, bool no_link, FileFault& fault) {
  // Where links are not followed, a FIFO or a device is not opened at all.
  struct stat entry {};
  if (no_link && ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(entry.st_mode)) {
    fault = FileFault{FileProblem::NotRegular, S_ISLNK(entry.st_mode) ? link_reason : not_regular_reason};
    return -1;
  }
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  const int descriptor =
      ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (no_link ? O_NOFOLLOW : 0));
  if (descriptor < 0) {
    const int error = errno;
    if (no_link && error == ELOOP) {
      fault = FileFault{FileProblem::NotRegular, link_reason};
      return -1;
    }
    fault = fault_of(error == ENOENT  ? FileProblem::Missing
                     : error == ENXIO ? FileProblem::NotRegular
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

// --- The lock ----------------------------------------------------------------

// How long a run waits for another one to let go of a file's lock. A run
// holds it only to check a file and rename over it, a moment; one that
// holds it longer is not a run of this program, and waiting on would leave
// the user in front of a frozen screen.
constexpr auto longest_lock_wait = std::chrono::seconds(2);
constexpr auto lock_poll = std::chrono::milliseconds(10);

// The lock on the file now under the name, taken without waiting longer than
// that. A run that waited may find that the file it locked was replaced
// meanwhile: it then locks the one now under the name.
Descriptor take_lock(int folder, const std::string& name, FileFault& fault) {
  const auto deadline = std::chrono::steady_clock::now() + longest_lock_wait;
  for (int attempt = 0; attempt < 16; ++attempt) {
    Descriptor held(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (!held) {
      fault = errno == ENOENT ? FileFault{FileProblem::Changed, "another program changed it since it was read"}
                              : fault_of(FileProblem::Failed, errno);
      return Descriptor();
    }
    while (::flock(held.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        fault = fault_of(FileProblem::Failed, errno);
        return Descriptor();
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        fault = FileFault{FileProblem::Locked, "another program holds its lock"};
        return Descriptor();
      }
      std::this_thread::sleep_for(lock_poll);
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(held.get(), &locked) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(locked, named))
      return held;
  }
  fault = FileFault{FileProblem::Changed, "another program changed it since it was read"};
  return Descriptor();
}

// --- New files -------------------------------------------------------------

// A name for a new file beside `name`, different at each call.
std::string name_beside(const std::string& name) {
  static std::uint64_t state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                                          (static_cast<std::int64_t>(::getpid()) << 32));
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += letters[(state >> (16 + 6 * i)) % (sizeof letters - 1)];
  return "." + name + "." + suffix;
}

// Creates a new file of that name in the folder; -1 when the name is taken
// (errno EEXIST) or the file cannot be made.
int create_named(int folder, const std::string& name) {
  return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
}

// Whether the folder's entry of that name is the open file.
bool still_named(int folder, const std::string& name, int descriptor) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(descriptor, &open) == 0 &&
         same_file(named, open);
}

// A new file beside the target holds its own lock from the moment it has a
// name until it is renamed or removed, so that the next run can tell a file
// still being written from one that a run killed meanwhile left behind (a
// SIGKILL, which nothing can hold back): that one's lock is free. A file
// system that keeps no locks loses only the telling.
bool lock_new_file(int descriptor) {
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK && errno != EINTR;
}

// A name that name_beside gives: "." NAME "." and six letters or digits.
bool is_name_beside(const std::string& entry, const std::string& target) {
  const std::string start = "." + target + ".";
  if (entry.size() != start.size() + 6 || entry.compare(0, start.size(), start) != 0) return false;
  for (std::size_t i = start.size(); i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Removes what runs that were killed while writing the target left beside
// it: the files of its names whose lock is free, the user's own. The one
// name a run uses under the target's lock (".NAME.new") is one's own to
// remove only while holding that lock.
void remove_leftovers(int folder, const std::string& target, bool holding_target_lock) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (!is_name_beside(name, target) && !(holding_target_lock && name == "." + target + ".new")) continue;
    // Nothing but a regular file of the user's own is opened, so that a
    // device of that name is never touched.
    struct stat entry_status {};
    if (::fstatat(folder, name.c_str(), &entry_status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry_status.st_mode) ||
        entry_status.st_uid != ::geteuid())
      continue;
    Descriptor left(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!left || ::fstat(left.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
      continue;
    if (::flock(left.get(), LOCK_EX | LOCK_NB) == 0 && still_named(folder, name, left.get()))
      ::unlinkat(folder, name.c_str(), 0);
  }
  ::closedir(entries);
}

// The name under which /proc gives a descriptor's file, for linkat.
std::string proc_name(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// The new file in the target's folder: where the system offers it, a file
// with no name at all until it is whole (Linux's O_TMPFILE), so that not
// even SIGKILL leaves it behind but in the instant between naming it and
// the rename; elsewhere a file of a new name beside the target, which a
// SIGKILL may leave, and the next write of the target removes. Either holds
// its lock. `temporary` is left empty for the first.
int create_new_file(int folder, const std::string& target, std::string& temporary) {
  temporary.clear();
#ifdef O_TMPFILE
  const int unnamed = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    // It is given its name through /proc; without /proc it is of no use.
    static const bool proc_there = ::access("/proc/self/fd", X_OK) == 0;
    if (proc_there && lock_new_file(unnamed)) return unnamed;
    ::close(unnamed);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return -1;
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = name_beside(target);
    const int named = create_named(folder, temporary);
    if (named < 0 && errno != EEXIST) return -1;
    if (named < 0) continue;
    // Another run's sweep may have taken it for a leftover before its lock
    // was taken; it is then gone, or going, and another name is tried.
    if (lock_new_file(named) && still_named(folder, temporary, named)) return named;
    ::close(named);
  }
  errno = EEXIST;
  return -1;
}

// --- Open files ------------------------------------------------------------

// A file being written: the data goes to a new file beside the target, which
// is flushed to the disk and then replaces the target, and only when
// everything was written, so a full disk never leaves a cut file behind.
// Every name is taken in the target's folder as it was opened, never again
// by its path. Written back, it replaces the target only while no other
// program has changed it since it was read: the check and the rename run
// under a lock on the target, taken when the file was opened, so no moment
// is left between.
class ReplacingFile : public StreamFile {
 public:
  ReplacingFile(std::FILE* file, std::shared_ptr<HeldFolder> folder, std::string target, std::string temporary,
                std::optional<FileStamp> expected, Descriptor lock, bool flushed, std::unique_ptr<SignalsHeldBack> held)
      : StreamFile(file),
        folder_(std::move(folder)),
        target_(std::move(target)),
        temporary_(std::move(temporary)),
        expected_(expected),
        lock_(std::move(lock)),
        flushed_(flushed),
        held_(std::move(held)) {}
  ~ReplacingFile() override {
    if (pending_) {
      drop_stream();
      discard();
    }
  }
  bool close() override {
    if (!pending_) return false;
    pending_ = false;
    bool written = flush_stream();
    // The data is on the disk before the name points at it.
    if (written && flushed_ && ::fdatasync(::fileno(file_)) != 0) {
      note_failure(errno);
      written = false;
    }
    if (written && temporary_.empty()) written = name_unnamed();
    if (!StreamFile::close()) written = false;
    const bool replaced = written && (expected_ ? replace_if_unchanged() : replace());
    if (replaced) {
      if (flushed_) ::fsync(folder());
    } else {
      discard();
    }
    temporary_.clear();
    lock_.reset();  // and the lock with it
    held_->release();
    return replaced;
  }

 private:
  int folder() const { return folder_->descriptor.get(); }

  // The file without a name gets one beside the target, for the rename. A
  // run that holds the target's lock uses the one name kept for that: no
  // other run can be between naming and renaming while it holds the lock,
  // so a file of that name was left by a run that was killed there, and
  // goes.
  bool name_unnamed() {
    const std::string from = proc_name(::fileno(file_));
    const bool locked = static_cast<bool>(lock_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_ = locked ? "." + target_ + ".new" : name_beside(target_);
      if (::linkat(AT_FDCWD, from.c_str(), folder(), temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      if (errno != EEXIST) break;
      if (locked) ::unlinkat(folder(), temporary_.c_str(), 0);
    }
    note_failure(errno);
    temporary_.clear();
    return false;
  }

  bool replace() {
#ifdef RENAME_EXCHANGE
    // ext4 writes a file's data out at once when a rename replaces another
    // file with it, which costs a file not flushed on purpose more than the
    // rest of the run. Exchanging the two names is the same single step for
    // whoever opens the target, and costs nothing of the kind; the old file
    // then goes under the new one's name.
    if (!flushed_ && ::renameat2(folder(), temporary_.c_str(), folder(), target_.c_str(), RENAME_EXCHANGE) == 0) {
      ::unlinkat(folder(), temporary_.c_str(), 0);
      return true;
    }
#endif
    if (::renameat(folder(), temporary_.c_str(), folder(), target_.c_str()) == 0) return true;
    note_failure(errno);
    return false;
  }

  void changed() { fault_ = FileFault{FileProblem::Changed, "another program changed it since it was read"}; }

  bool replace_if_unchanged() {
    if (!expected_->exists) return create_if_still_missing();
    struct stat locked {};
    struct stat named {};
    const bool unchanged = lock_ && ::fstat(lock_.get(), &locked) == 0 &&
                           ::fstatat(folder(), target_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                           same_file(locked, named) && stamp_of(locked) == *expected_;
    if (!unchanged) {
      changed();
      return false;
    }
    return replace();
  }

  // It was missing when read: it is created only if it still is, in one
  // step that fails when another program has created it meanwhile.
  bool create_if_still_missing() {
    if (::linkat(folder(), temporary_.c_str(), folder(), target_.c_str(), 0) == 0) {
      ::unlinkat(folder(), temporary_.c_str(), 0);
      return true;
    }
    if (errno == EEXIST) {
      changed();
      return false;
    }
    // A file system without hard links: the check and the rename, as close
    // together as it allows.
    struct stat status {};
    if (::fstatat(folder(), target_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      changed();
      return false;
    }
    return replace();
  }

  void discard() {
    if (!temporary_.empty()) ::unlinkat(folder(), temporary_.c_str(), 0);
  }

  std::shared_ptr<HeldFolder> folder_;
  std::string target_;     // the name in the folder
  std::string temporary_;  // the new file's name there; empty while it has none
  std::optional<FileStamp> expected_;
  Descriptor lock_;
  bool flushed_;
  std::unique_ptr<SignalsHeldBack> held_;
  bool pending_ = true;
};

// Whether this user may write the existing file, as the host's own checks
// say. One who passes every check (root) still finds a file that no one may
// write (chmod a-w) read-only, as DOS's read-only attribute holds for every
// program.
bool may_write(int folder, const std::string& name, const struct stat& status, FileFault& fault) {
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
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

std::shared_ptr<HeldFolder> hold_batch_folder(const fs::path& batch_file) {
  return hold_folder_to_write(batch_file.parent_path());
}

bool trusted_bare_file(const fs::path& file, FileFault& fault) {
  struct stat folder {};
  struct stat entry {};
  struct stat status {};
  const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (::stat(parent.c_str(), &folder) != 0 || ::lstat(file.c_str(), &entry) != 0 ||
      ::stat(file.c_str(), &status) != 0) {
    fault = fault_of(errno == ENOENT ? FileProblem::Missing : FileProblem::Unreadable, errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    fault = FileFault{FileProblem::NotRegular, not_regular_reason};
  } else if (!owned_by_user_or_root(entry) || !owned_by_user_or_root(status)) {
    fault = FileFault{FileProblem::Unreadable, "a file of another user's, which is not read"};
  } else if (!owned_by_user_or_root(folder) || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    fault = FileFault{FileProblem::Unreadable, "in a folder that other users may write, where it is not read"};
  } else {
    return true;
  }
  return false;
}

// --- The wrapper's hand-off file ---------------------------------------------

namespace {

// The hand-off file once its name is gone: only the wrapper's descriptor
// and this one reach it. The answer needs no new file and no rename, since
// no one else can see it half written.
class UnnamedHandOffFile : public HandOffFile {
 public:
  explicit UnnamedHandOffFile(Descriptor file) : file_(std::move(file)) {}
  bool write_answer(std::string_view answer, FileFault& fault) override {
    if (holds_answer_ && ::ftruncate(file_.get(), 0) != 0) {
      fault = fault_of(FileProblem::Failed, errno);
      return false;
    }
    holds_answer_ = true;
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t wrote = ::pwrite(file_.get(), answer.data() + done, answer.size() - done, static_cast<off_t>(done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        fault = fault_of(FileProblem::Failed, wrote < 0 ? errno : ENOSPC);
        ::ftruncate(file_.get(), 0);
        return false;
      }
      done += static_cast<std::size_t>(wrote);
    }
    return true;
  }

 private:
  Descriptor file_;
  bool holds_answer_ = false;
};

}  // namespace

namespace {

// What makes an opened hand-off file one that only this run reads: a
// regular file of the user's own, with no second name.
std::optional<FileFault> handoff_file_fault(const struct stat& opened) {
  if (!S_ISREG(opened.st_mode)) return FileFault{FileProblem::NotRegular, not_regular_reason};
  if (opened.st_uid != ::geteuid()) return FileFault{FileProblem::Unwritable, "not a file of your own"};
  // A second name elsewhere would let whoever holds it read the answer.
  if (opened.st_nlink != 1) return FileFault{FileProblem::Unwritable, "it has another name besides this one"};
  return std::nullopt;
}

// A link is never followed, and opening never waits: a FIFO opened for
// reading and writing has its own writer. In a folder that only the user
// and root may write, no one else can have put a device there.
Descriptor open_handoff_at(int at, const std::string& name, FileFault& fault) {
  Descriptor file(::openat(at, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) {
    const int error = errno;
    fault = error == ELOOP    ? FileFault{FileProblem::NotRegular, link_reason}
            : error == EISDIR ? FileFault{FileProblem::NotRegular, not_regular_reason}
                              : fault_of(error == ENOENT ? FileProblem::Missing : FileProblem::Unwritable, error);
  }
  return file;
}

// The hand-off on a descriptor that the wrapper opened for the run and
// named "/dev/fd/N": the write end of a pipe that its shell reads, or the
// nameless file that ksh93 gives a command substitution. No name leads to
// it, so what it is and whose are all there is to check. A pipe cannot
// take back what it was given, so the answer goes once, as the run ends,
// with a last line "." by which the wrapper tells it whole.
class DescriptorHandOffFile : public HandOffFile {
 public:
  DescriptorHandOffFile(Descriptor file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}
  ~DescriptorHandOffFile() override { deliver(); }
  bool write_answer(std::string_view answer, FileFault&) override {
    answer_ = answer.empty() ? std::string() : std::string(answer) + ".\n";
    return true;
  }

 private:
  void deliver() {
    if (answer_.empty()) return;
    // SIGPIPE is ignored from the run's start (give_back.h): a shell that
    // stopped reading is a failed write.
    for (std::size_t done = 0; done < answer_.size();) {
      const ssize_t wrote = ::write(file_.get(), answer_.data() + done, answer_.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        write_to_standard_error("tl: PATH unchanged: the answer could not be handed to the wrapper through " + name_ +
                                ": " + std::strerror(wrote < 0 ? errno : ENOSPC));
        return;
      }
      done += static_cast<std::size_t>(wrote);
    }
  }

  Descriptor file_;
  std::string name_;
  std::string answer_;
};

// N of "/dev/fd/N"; none when the name is no such name; -1 when it is one
// but N is no descriptor number past the standard three.
std::optional<int> handed_descriptor(std::string_view name) {
  constexpr std::string_view folder = "/dev/fd/";
  if (name.substr(0, folder.size()) != folder) return std::nullopt;
  const std::string_view digits = name.substr(folder.size());
  if (digits.empty() || digits.size() > 4) return -1;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number > 2 ? number : -1;
}

std::unique_ptr<HandOffFile> open_handed_descriptor(const std::string& name, int number, FileFault& fault) {
  if (number < 0) {
    fault = FileFault{FileProblem::Missing, "the name gives no descriptor past the three standard ones"};
    return nullptr;
  }
  const int mode = ::fcntl(number, F_GETFL);
  struct stat handed {};
  if (mode < 0 || ::fstat(number, &handed) != 0) {
    fault = FileFault{FileProblem::Missing, "no descriptor of the wrapper's is open there"};
    return nullptr;
  }
  if ((mode & O_ACCMODE) == O_RDONLY) {
    fault = FileFault{FileProblem::Unwritable, "the descriptor is open for reading only"};
    return nullptr;
  }
  // An unnamed file has no link left; a named one could be read by name.
  if (!S_ISFIFO(handed.st_mode) && !(S_ISREG(handed.st_mode) && handed.st_nlink == 0)) {
    fault = FileFault{FileProblem::NotRegular, "neither a pipe nor a file without a name"};
    return nullptr;
  }
  if (handed.st_uid != ::geteuid()) {
    fault = FileFault{FileProblem::Unwritable, "not a pipe or file of your own"};
    return nullptr;
  }
  ::fcntl(number, F_SETFD, FD_CLOEXEC);
  return std::make_unique<DescriptorHandOffFile>(Descriptor(number), name);
}

}  // namespace

std::unique_ptr<HandOffFile> open_handoff_file(const fs::path& path, FileFault& fault) {
  if (const std::optional<int> number = handed_descriptor(path.native()))
    return open_handed_descriptor(path.native(), *number, fault);
  const auto folder = hold_batch_folder(path);
  if (!folder->descriptor) {
    fault = folder->fault;
    return nullptr;
  }
  const int at = folder->descriptor.get();
  const std::string name = path.filename().string();
  Descriptor file = open_handoff_at(at, name, fault);
  if (!file) return nullptr;
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) {
    fault = fault_of(FileProblem::Unwritable, errno);
    return nullptr;
  }
  if (const auto refused = handoff_file_fault(opened)) {
    fault = *refused;
    return nullptr;
  }
  if ((opened.st_size != 0 && ::ftruncate(file.get(), 0) != 0) || ::unlinkat(at, name.c_str(), 0) != 0) {
    fault = fault_of(FileProblem::Unwritable, errno);
    return nullptr;
  }
  return std::make_unique<UnnamedHandOffFile>(std::move(file));
}

int open_regular_file(const fs::path& path, FileFault& fault) {
  return open_regular_at(AT_FDCWD, path.c_str(), false, fault);
}

std::unique_ptr<DosFile> HostDrive::open_for_reading(const fs::path& path, FileFault& fault) {
  const bool batch = batch_folder_ && path == batch_file_;
  if (batch && !batch_folder_->descriptor) {
    fault = batch_folder_->fault;
    return nullptr;
  }
  const int descriptor = batch ? open_regular_at(batch_folder_->descriptor.get(), path.filename().c_str(), true, fault)
                               : open_regular_file(path, fault);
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

namespace {

// Where a file is written: the folder it is named in, held open, and its
// name there.
struct WriteTarget {
  std::shared_ptr<HeldFolder> folder;
  std::string name;
  int at() const { return folder->descriptor.get(); }
};

constexpr int most_links = 40;

// A file other than the batch file is written in the folder of the file its
// links lead to. Each folder on the way must pass the rules of a folder
// written into, and each link is followed only when it is the user's own
// or root's, as the kernel's protected_symlinks has it in a sticky folder:
// following a link here, the program must not go where a planted one
// leads. A link into a folder that is not there says where it leads.
bool follow_to_target(const fs::path& path, WriteTarget& target, FileFault& fault) {
  fs::path current = path;
  for (int followed = 0; followed <= most_links; ++followed) {
    target.folder = hold_folder_to_write(current.parent_path());
    target.name = current.filename().string();
    if (!target.folder->descriptor) {
      fault = target.folder->fault;
      if (followed > 0 && target.folder->error == ENOENT)
        fault.reason =
            "a link to " + current.string() + ", whose folder " + current.parent_path().string() + " is not there";
      return false;
    }
    struct stat entry {};
    if (::fstatat(target.at(), target.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(entry.st_mode))
      return true;
    if (!owned_by_user_or_root(entry)) {
      fault = FileFault{FileProblem::NotRegular, others_link_reason};
      return false;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(target.at(), target.name.c_str(), link.data(), link.size());
    if (length < 0) {
      fault = fault_of(FileProblem::Failed, errno);
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    current = fs::path(link).is_absolute() ? fs::path(link) : current.parent_path() / link;
  }
  fault = fault_of(FileProblem::Failed, ELOOP);
  return false;
}

// What may stand under the name: nothing, or a regular file that this user
// may write; in the batch file's folder, or one that others may write, only
// a file of the user's own.
bool may_replace(const WriteTarget& target, bool batch, struct stat& existing, bool& exists, FileFault& fault) {
  exists = ::fstatat(target.at(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) {
    fault = fault_of(FileProblem::Unwritable, errno);
    return false;
  }
  if (!exists) return true;
  if (S_ISLNK(existing.st_mode) || !S_ISREG(existing.st_mode)) {
    fault = FileFault{FileProblem::NotRegular, S_ISLNK(existing.st_mode) ? link_reason : not_regular_reason};
    return false;
  }
  struct stat folder {};
  const bool shared = ::fstat(target.at(), &folder) == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if ((batch || shared) && existing.st_uid != ::geteuid()) {
    fault = FileFault{FileProblem::Unwritable, "not a file of your own"};
    return false;
  }
  return may_write(target.at(), target.name, existing, fault);
}

// The new file, with the signals held back from its creation on; it keeps
// the old file's permissions and, where this user may give them, its owner
// and group.
std::unique_ptr<DosFile> start_new_file(WriteTarget target, const struct stat* existing, FileMode mode,
                                        std::optional<FileStamp> expected, Descriptor lock, FileFault& fault) {
  auto held = std::make_unique<SignalsHeldBack>();
  std::string temporary;
  const int descriptor = create_new_file(target.at(), target.name, temporary);
  if (descriptor < 0) {
    fault = fault_of(FileProblem::Unwritable, errno);
    return nullptr;
  }
  ::fchmod(descriptor, existing ? existing->st_mode & 07777 : mode_for_new_file());
  if (existing && ::fchown(descriptor, existing->st_uid, existing->st_gid) != 0) {
    // Another owner is only for root to give; the file is then this user's.
  }
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (!file) {
    fault = fault_of(FileProblem::Failed, errno);
    ::close(descriptor);
    if (!temporary.empty()) ::unlinkat(target.at(), temporary.c_str(), 0);
    return nullptr;
  }
  const bool flushed = mode == FileMode::Write || mode == FileMode::WriteBack;
  return std::make_unique<ReplacingFile>(file, std::move(target.folder), std::move(target.name), std::move(temporary),
                                         expected, std::move(lock), flushed, std::move(held));
}

}  // namespace

// The batch file is named in the folder held since the start, and only
// there; any other file is written through its links, in the folder of the
// file they lead to. Written back, the file is locked before anything is
// held back, so that a signal still ends a run that waits for the lock.
std::unique_ptr<DosFile> HostDrive::open_for_writing(const fs::path& path, FileMode mode, FileFault& fault) {
  const bool batch = batch_folder_ && path == batch_file_;
  WriteTarget target{batch_folder_, path.filename().string()};
  if (batch && !batch_folder_->descriptor) {
    fault = batch_folder_->fault;
    return nullptr;
  }
  if (!batch && !follow_to_target(path, target, fault)) return nullptr;
  struct stat existing {};
  bool exists = false;
  if (!may_replace(target, batch, existing, exists, fault)) return nullptr;

  std::optional<FileStamp> expected;
  if (mode == FileMode::WriteBack) {
    if (const auto read = read_stamps_.find(path.string()); read != read_stamps_.end()) expected = read->second;
  }
  Descriptor lock;
  if (expected && expected->exists) {
    lock = take_lock(target.at(), target.name, fault);
    if (!lock) return nullptr;
  }
  remove_leftovers(target.at(), target.name, static_cast<bool>(lock));
  return start_new_file(std::move(target), exists ? &existing : nullptr, mode, expected, std::move(lock), fault);
}

fs::path path_from_host_text(std::string_view text) { return fs::path(text); }

}  // namespace tl
