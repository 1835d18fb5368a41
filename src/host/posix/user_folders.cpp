// The user's folders on POSIX: where the XDG rules put a program's settings
// and state, and folders made private to the user (see host_files.h).

#include "host/shared/host_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tl {

namespace fs = std::filesystem;

// The XDG base directory rules: $XDG_CONFIG_HOME when it is an absolute
// name (a relative one is ignored), else ~/.config; $XDG_STATE_HOME the
// same way, else ~/.local/state.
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
  const auto state = setting("XDG_STATE_HOME");
  const fs::path state_home = state && !state->empty() && (*state)[0] == '/' ? fs::path(*state)
                                                                             : folders.home / ".local" / "state";
  folders.state = state_home / "trelvane";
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
