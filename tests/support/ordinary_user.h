#pragma once
// Checks that need an ordinary user: a root user passes every permission
// check, so when the tests run as root the check runs in a child process
// that has given up root for the unprivileged user nobody.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace tl::testing {

inline constexpr uid_t unprivileged_id = 65534;  // nobody, nogroup

// The check's result, or none when no ordinary user can be had (the caller
// then skips).
inline std::optional<bool> as_ordinary_user(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(unprivileged_id) != 0 || ::setuid(unprivileged_id) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

// Lets the unprivileged user create files in `folder`, a folder of its own
// inside a temporary one (which it may then enter): sticky, as every folder
// that others may write must be for the program to write there.
inline void open_to_ordinary_user(std::filesystem::path folder) {
  namespace fs = std::filesystem;
  if (!folder.has_filename()) folder = folder.parent_path();
  fs::permissions(folder.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
}

// A process of the unprivileged user (or of this one, when the tests do not
// run as root) that opens `file` for reading and holds its lock until it is
// ended; pid 0 when it could not.
inline pid_t hold_lock_as_ordinary_user(const std::filesystem::path& file) {
  int ready[2];
  if (::pipe(ready) != 0) return 0;
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    const bool dropped = ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(unprivileged_id) == 0 &&
                                              ::setuid(unprivileged_id) == 0);
    const int held = dropped ? ::open(file.c_str(), O_RDONLY) : -1;
    const char said = held >= 0 && ::flock(held, LOCK_EX) == 0 ? 'y' : 'n';
    if (::write(ready[1], &said, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char said = 'n';
  const bool held = holder > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
  ::close(ready[0]);
  if (holder > 0 && !held) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
  return held ? holder : 0;
}

}  // namespace tl::testing
