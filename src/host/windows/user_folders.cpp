// The user's folders on Windows: the profile's folders for a program's
// settings and state, and folders made in them (see host_files.h).

#include "host/shared/host_files.h"

#include <system_error>

namespace tl {

namespace fs = std::filesystem;

// A program's files roam with the user's profile, in %APPDATA%.
UserFolders user_folders(const HostSetting& setting) {
  UserFolders folders;
  const auto home = setting("USERPROFILE");
  folders.home = home && !home->empty() ? path_from_host_text(*home) : fs::path(L"C:\\");
  const auto appdata = setting("APPDATA");
  const fs::path roaming = appdata && !appdata->empty() && path_from_host_text(*appdata).is_absolute()
                               ? path_from_host_text(*appdata)
                               : folders.home / L"AppData" / L"Roaming";
  folders.settings = roaming / L"Trelvane";
  // What is kept for this machine alone stays out of the roaming profile.
  const auto local = setting("LOCALAPPDATA");
  folders.state = (local && !local->empty() && path_from_host_text(*local).is_absolute()
                       ? path_from_host_text(*local)
                       : folders.home / L"AppData" / L"Local") /
                  L"Trelvane";
  return folders;
}

// A new folder in the profile inherits its rights, which are the user's.
bool make_private_folders(const fs::path& folder, FileFault& fault) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  fs::create_directories(folder, error);
  std::error_code again;
  if (!error || fs::is_directory(folder, again)) return true;
  fault = FileFault{FileProblem::Unwritable, "cannot make the folder " + folder.string() + ": " + error.message()};
  return false;
}

}  // namespace tl
