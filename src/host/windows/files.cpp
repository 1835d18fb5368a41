// Host files on Windows (see host_files.h): opened without waiting and only
// when they are files on a disk, written to a new file beside the target
// that is flushed and then moved over it in one step, and removed again if
// an interrupt ends the program meanwhile.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dos/letter_case.h"
#include "host/windows/give_back.h"
#include "host/shared/host_files.h"
#include "host/shared/stream_file.h"

namespace tl {

namespace fs = std::filesystem;

namespace {

constexpr const char* not_regular_reason = "not a regular file";

// The system's words for an error, without the full stop and line end.
std::string reason_of(DWORD error) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length && text ? std::string(text, length) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.' || reason.back() == ' '))
    reason.pop_back();
  return reason;
}

FileFault fault_of(FileProblem problem, DWORD error) { return FileFault{problem, reason_of(error)}; }

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

std::int64_t nanoseconds(LONGLONG hundreds) { return static_cast<std::int64_t>(hundreds) * 100; }

FileStamp stamp_of(HANDLE handle) {
  FileStamp stamp;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) return stamp;
  stamp.exists = true;
  stamp.device = information.dwVolumeSerialNumber;
  stamp.inode = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                                         information.nFileSizeLow);
  stamp.modified_ns =
      nanoseconds(static_cast<LONGLONG>((static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                                        information.ftLastWriteTime.dwLowDateTime));
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
    stamp.changed_ns = nanoseconds(basic.ChangeTime.QuadPart);
  return stamp;
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file of the disk, opened without waiting (a device or a pipe is
// refused), or INVALID_HANDLE_VALUE and the fault.
HANDLE open_existing(const fs::path& path, DWORD access, FileProblem cannot, FileFault& fault) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    fault = FileFault{FileProblem::NotRegular, not_regular_reason};
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle =
      CreateFileW(path.c_str(), access, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    fault = fault_of(is_missing(error) ? FileProblem::Missing : cannot, error);
    return INVALID_HANDLE_VALUE;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    fault = FileFault{FileProblem::NotRegular, not_regular_reason};
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// Whether the name is a reparse point (a symbolic link or a junction), asked
// of the entry itself, never of what it leads to.
bool is_reparse_point(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  const HANDLE entry = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool reparse = GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag) &&
                       (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  CloseHandle(entry);
  return reparse;
}

// A C library stream over a handle, which it then owns.
std::FILE* stream_of(HANDLE handle, int flags, const char* mode) {
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, mode);
  if (!file) _close(descriptor);
  return file;
}

// --- Files being written, for an interrupt -----------------------------------

// The new files that stand beside their targets. An interrupt that ends the
// program (the console's Ctrl+C handler, in a thread of its own) removes
// them: they were opened for that, and go once the program has ended.
std::mutex being_written_lock;
std::vector<std::wstring> being_written;

void note_written(const std::wstring& path) {
  const std::lock_guard lock(being_written_lock);
  being_written.push_back(path);
}

void forget_written(const std::wstring& path) {
  const std::lock_guard lock(being_written_lock);
  std::erase(being_written, path);
}

// --- Open files ------------------------------------------------------------

// The name of the lock that every run takes for the check and the move of a
// file written back: the same for every spelling of the file's name.
std::wstring lock_name(const fs::path& target) {
  std::wstring name = fs::absolute(target).lexically_normal().native();
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : name) {
    hash ^= static_cast<std::uint64_t>(ascii_upper(c));
    hash *= 1099511628211ull;
  }
  wchar_t text[40];
  std::swprintf(text, sizeof text / sizeof text[0], L"Local\\trelvane-%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// A file being written: the data goes to a new file beside the target, which
// is flushed to the disk and then moved over the target, and only when
// everything was written, so a full disk never leaves a cut file behind.
// Written back, it replaces the target only while no other program has
// changed it since it was read: the check and the move run under a lock
// that every run takes for them, so no moment is left between.
class ReplacingFile : public StreamFile {
 public:
  ReplacingFile(std::FILE* file, fs::path temporary, fs::path target, std::optional<FileStamp> expected, bool flushed)
      : StreamFile(file),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        expected_(expected),
        flushed_(flushed) {}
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
    if (written && flushed_ && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_))))) {
      note_failure(reason_of(GetLastError()));
      written = false;
    }
    if (!StreamFile::close()) written = false;
    const bool replaced = written && (expected_ ? replace_if_unchanged() : move(true));
    if (!replaced) discard();
    forget_written(temporary_.native());
    temporary_.clear();
    return replaced;
  }

 private:
  bool move(bool over) {
    const DWORD flags = (over ? MOVEFILE_REPLACE_EXISTING : 0) | (flushed_ ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(temporary_.c_str(), target_.c_str(), flags)) return true;
    const DWORD error = GetLastError();
    if (!over && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
      changed();
    else
      note_failure(reason_of(error));
    return false;
  }

  void changed() { fault_ = FileFault{FileProblem::Changed, "another program changed it since it was read"}; }

  bool replace_if_unchanged() {
    const HANDLE lock = CreateMutexW(nullptr, FALSE, lock_name(target_).c_str());
    if (!lock) {
      note_failure(reason_of(GetLastError()));
      return false;
    }
    // A run holds the lock only for a check and a move; one that does not
    // let go within two seconds is not a run of this program.
    const DWORD waited = WaitForSingleObject(lock, 2000);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(lock);
      fault_ = FileFault{FileProblem::Locked, "another program holds its lock"};
      return false;
    }
    bool replaced = false;
    if (!expected_->exists) {
      // It was missing when read: it is created only if it still is.
      replaced = move(false);
    } else {
      FileFault ignored;
      const HANDLE now = open_existing(target_, FILE_READ_ATTRIBUTES, FileProblem::Unreadable, ignored);
      const bool unchanged = now != INVALID_HANDLE_VALUE && stamp_of(now) == *expected_;
      if (now != INVALID_HANDLE_VALUE) CloseHandle(now);
      if (unchanged)
        replaced = move(true);
      else
        changed();
    }
    ReleaseMutex(lock);
    CloseHandle(lock);
    return replaced;
  }

  void discard() {
    DeleteFileW(temporary_.c_str());
    forget_written(temporary_.native());
  }

  fs::path temporary_;
  fs::path target_;
  std::optional<FileStamp> expected_;
  bool flushed_;
};

// Creates the new file beside the target: a name no file has yet.
HANDLE create_file_beside(const fs::path& target, fs::path& name, FileFault& fault) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%08x", static_cast<unsigned>(random()));
    name = target.parent_path() / (L"." + target.filename().native() + suffix);
    // Shared for deleting: an interrupt may remove it while it is open.
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      fault = fault_of(FileProblem::Unwritable, error);
      return INVALID_HANDLE_VALUE;
    }
  }
  fault = fault_of(FileProblem::Unwritable, ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// The folder handle is kept open without sharing the right to delete, so
// that the folder cannot be moved or removed, nor a reparse point put in
// its place, while the run lasts.
struct HeldFolder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  FileFault fault;
  ~HeldFolder() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

std::shared_ptr<HeldFolder> hold_batch_folder(const fs::path& batch_file) {
  auto held = std::make_shared<HeldFolder>();
  const fs::path folder = batch_file.has_parent_path() ? batch_file.parent_path() : fs::path(L".");
  held->handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (held->handle == INVALID_HANDLE_VALUE) {
    held->fault = fault_of(FileProblem::Unwritable, GetLastError());
    return held;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(held->handle, &information)) {
    held->fault = fault_of(FileProblem::Unwritable, GetLastError());
  } else if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    held->fault = FileFault{FileProblem::Unwritable, "its folder is not a folder"};
  } else if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    held->fault = FileFault{FileProblem::Unwritable, "its folder is a link, which is not followed there"};
  } else {
    return held;
  }
  CloseHandle(held->handle);
  held->handle = INVALID_HANDLE_VALUE;
  return held;
}

void remove_files_being_written() {
  // An interrupt may come while the lock is held; it then leaves the list.
  if (!being_written_lock.try_lock()) return;
  for (const std::wstring& path : being_written) DeleteFileW(path.c_str());
  being_written.clear();
  being_written_lock.unlock();
}

// The rights of a Windows folder are its access list, which the profile's
// folders give the user alone; what is left to refuse is anything but a
// file on a disk, which opening it refuses.
bool trusted_bare_file(const fs::path& file, FileFault& fault) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    fault = fault_of(FileProblem::Missing, GetLastError());
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    fault = FileFault{FileProblem::NotRegular, not_regular_reason};
    return false;
  }
  return true;
}

int open_regular_file(const fs::path& path, FileFault& fault) {
  const HANDLE handle = open_existing(path, GENERIC_READ, FileProblem::Unreadable, fault);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    fault = FileFault{FileProblem::Failed, std::strerror(errno)};
  }
  return descriptor;
}

std::unique_ptr<DosFile> HostDrive::open_for_reading(const fs::path& path, FileFault& fault) {
  if (batch_folder_ && path == batch_file_ && batch_folder_->handle != INVALID_HANDLE_VALUE) {
    if (is_reparse_point(path)) {
      fault = FileFault{FileProblem::NotRegular, "a link, which is not followed there"};
      return nullptr;
    }
  }
  const HANDLE handle = open_existing(path, GENERIC_READ, FileProblem::Unreadable, fault);
  if (handle == INVALID_HANDLE_VALUE) {
    if (fault.problem == FileProblem::Missing) read_stamps_[path.string()] = FileStamp{};
    return nullptr;
  }
  const FileStamp stamp = stamp_of(handle);
  std::FILE* file = stream_of(handle, _O_RDONLY, "rb");
  if (!file) {
    fault = FileFault{FileProblem::Failed, std::strerror(errno)};
    return nullptr;
  }
  read_stamps_[path.string()] = stamp;
  return std::make_unique<StreamFile>(file);
}

namespace {

// What may stand under the name: nothing, or a file on a disk that this
// user may write (the batch file never through a link). The read-only
// attribute holds for every program, as on DOS; so does the file's own
// right to be written, which opening it for writing tests.
bool may_replace(const fs::path& target, bool batch, FileFault& fault) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (is_missing(GetLastError())) return true;
    fault = fault_of(FileProblem::Unwritable, GetLastError());
    return false;
  }
  if (batch && is_reparse_point(target)) {
    fault = FileFault{FileProblem::NotRegular, "a link, which is not followed there"};
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    fault = FileFault{FileProblem::Unwritable, "the file is read-only"};
    return false;
  }
  const HANDLE probe = open_existing(target, GENERIC_WRITE, FileProblem::Unwritable, fault);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

// The new files beside the target that a run ended from outside (by the
// task manager, say, which no handler sees) left behind: a file of those
// names that no one has open any more can be opened without sharing, and
// goes when it is closed. One that a live run writes is open, and stays.
void remove_leftovers(const fs::path& target) {
  const std::wstring start = L"." + target.filename().native() + L".";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((target.parent_path() / (start + L"????????")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name.size() != start.size() + 8 || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const HANDLE left = CreateFileW((target.parent_path() / name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (left != INVALID_HANDLE_VALUE) CloseHandle(left);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

// The batch file is written only in the folder held since the start, and
// never through a link; any other file is written through its links.
std::unique_ptr<DosFile> HostDrive::open_for_writing(const fs::path& path, FileMode mode, FileFault& fault) {
  const bool batch = batch_folder_ && path == batch_file_;
  if (batch && batch_folder_->handle == INVALID_HANDLE_VALUE) {
    fault = batch_folder_->fault;
    return nullptr;
  }
  fs::path target = path;
  if (!batch && !follow_links(target, fault)) return nullptr;
  if (!may_replace(target, batch, fault)) return nullptr;
  remove_leftovers(target);

  fs::path temporary;
  const HANDLE handle = create_file_beside(target, temporary, fault);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  note_written(temporary.native());
  std::FILE* file = stream_of(handle, _O_WRONLY, "wb");
  if (!file) {
    fault = FileFault{FileProblem::Failed, std::strerror(errno)};
    DeleteFileW(temporary.c_str());
    forget_written(temporary.native());
    return nullptr;
  }
  std::optional<FileStamp> expected;
  if (mode == FileMode::WriteBack) {
    if (const auto read = read_stamps_.find(path.string()); read != read_stamps_.end()) expected = read->second;
  }
  return std::make_unique<ReplacingFile>(file, std::move(temporary), std::move(target), expected,
                                         mode == FileMode::Write || mode == FileMode::WriteBack);
}

fs::path path_from_host_text(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace tl
