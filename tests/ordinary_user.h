#pragma once
// Checks that need an ordinary user: a root user passes every permission
// check, so when the tests run as root the check runs in a child process
// that has given up root for the unprivileged user nobody.

#include <grp.h>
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
// inside a temporary one (which it may then enter).
inline void open_to_ordinary_user(std::filesystem::path folder) {
  namespace fs = std::filesystem;
  if (!folder.has_filename()) folder = folder.parent_path();
  fs::permissions(folder.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::all);
}

}  // namespace tl::testing
