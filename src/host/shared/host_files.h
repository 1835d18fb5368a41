#pragma once
// DOS file names on a host. "\NAME" is NAME in the drive directory, a bare
// "NAME" is NAME in the current directory (read from the folders of the
// program's own files when the current directory lacks it). DOS names are case-blind: an
// existing file is found whatever the letter case of its name on disk; a
// new file gets the name as the program spells it. The batch file \do.bat
// may stand for a host file of its own, named by the caller.
//
// Only regular files are opened, and opening never waits (a FIFO, a device
// or a terminal named as a file is refused at once). A file is written to a
// new file beside it, flushed to the disk and put in its place in one step,
// so that it is whole or not changed at all; a symbolic link is written
// through, to its target, and stays a link. While a file is open for
// writing, an interrupt that ends the program leaves no half-written file:
// on POSIX the signals wait, on Windows the file is removed. Keep the time
// between opening and closing it short. A new file that an end nothing can
// hold back left beside its target (SIGKILL, where the new file has a name
// from the start) is known by the next write of that target and removed.
//
// Every folder a file is written into has the batch folder's rules below
// (on POSIX): the user's own or the system's, writable by no one else
// unless it is sticky. A link there is followed only when it is the user's
// own or root's, and another user's file there is never replaced. A bare
// name is read only where no other account could have put the file.
//
// The host file that stands for \do.bat is another program's to read (the
// wrapper's), in a folder that program made for it. Its folder is opened
// once, when the drive is made, and checked then: it must be the user's own
// (or the system's) and writable by no one else unless it is sticky. The
// file is then named relative to that open folder, so that a folder moved
// or swapped for a link meanwhile changes nothing; it is written only when
// it is missing or a regular file of the user's own, and a link there is
// never followed.
//
// The lookup of names is the same on every host (host_files.cpp); opening
// and replacing is each host's own (files.cpp in host/posix and
// host/windows), and so are the user's folders (user_folders.cpp there).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_services.h"

namespace tl {

// A setting of the host's environment as text (bytes on POSIX, UTF-8 on
// Windows), or none when it is unset.
using HostSetting = std::function<std::optional<std::string>(const char* name)>;

// What a file was like when this run read it: which file it was (device
// and inode, or volume and file index), its size and the times of its last
// change. A file that was missing has none.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class ResettingFile;

// A folder opened once and kept open, with why it could not be (each
// host's own).
struct HeldFolder;
// The folder of the host file that stands for \do.bat, held and checked.
std::shared_ptr<HeldFolder> hold_batch_folder(const std::filesystem::path& batch_file);

// The folder that stands for the root of the current drive, and whether it
// is made when a file is first written there.
struct DriveFolder {
  std::filesystem::path path;
  bool made_on_write = false;
};

class HostDrive {
 public:
  // `batch_file`, when not empty, is the host file that stands for \do.bat.
  HostDrive(std::filesystem::path root, std::filesystem::path current, std::filesystem::path batch_file = {});
  // The drive folder found when a name first needs it, so that a run whose
  // only file is the batch file of its own never looks for it.
  HostDrive(std::function<DriveFolder()> find_root, std::filesystem::path current,
            std::filesystem::path batch_file = {});

  const std::filesystem::path& root() const;
  const std::filesystem::path& current() const { return current_; }

  // The drive folder is made, private to the user, when a file is first
  // written there (and not before: a run that only reads leaves no folder).
  void make_root_on_write() { make_root_ = true; }
  // Folders where a bare name that the current directory lacks is looked
  // for, in order, when it is opened for reading.
  void look_for_bare_names_in(std::vector<std::filesystem::path> folders) { bare_folders_ = std::move(folders); }

  // The host path a DOS name stands for: the existing file when one matches
  // without regard to case, otherwise the name as spelled.
  std::filesystem::path host_path(std::string_view dos_name) const;

  std::unique_ptr<DosFile> open(std::string_view dos_name, FileMode mode, FileFault& fault);
  // A host file by its host name, for reading, with the rules of open.
  std::unique_ptr<DosFile> open_host_file(const std::filesystem::path& path, FileFault& fault) {
    return open_for_reading(path, fault);
  }

 private:
  friend class ResettingFile;
  // Whether the host file holds exactly these bytes.
  bool holds(const std::filesystem::path& path, std::string_view bytes);
  std::unique_ptr<DosFile> open_for_reading(const std::filesystem::path& path, FileFault& fault);
  std::unique_ptr<DosFile> open_for_writing(const std::filesystem::path& path, FileMode mode, FileFault& fault);
  // Makes the drive folder for a file about to be written into it, when it
  // is to be made and is missing.
  bool make_root_for(const std::filesystem::path& path, FileFault& fault);
  std::unique_ptr<DosFile> open_bare_file(std::string_view dos_name, const std::filesystem::path& path,
                                          FileFault& fault);

  mutable std::filesystem::path root_;
  std::filesystem::path current_;
  std::filesystem::path batch_file_;
  std::shared_ptr<HeldFolder> batch_folder_;  // when batch_file_ is set
  mutable bool make_root_ = false;
  mutable std::function<DriveFolder()> find_root_;
  std::vector<std::filesystem::path> bare_folders_;
  // The files this run opened for reading, by host path, as they were then.
  std::map<std::string, FileStamp> read_stamps_;
};

// Opens a host file for reading without waiting on it: the descriptor of a
// regular file (a C library descriptor, in binary mode), or -1 and the
// fault.
int open_regular_file(const std::filesystem::path& path, FileFault& fault);

// Whether a file found by a bare name may be read (each host's own): a
// regular file of the user's or the system's, in a folder that no one else
// may write, so that no other account can have its own file read in its
// place; false, and the fault, when not.
bool trusted_bare_file(const std::filesystem::path& file, FileFault& fault);

// Follows the symbolic links of a path's last part to the file they name,
// relative links counting from the link's own folder; false, and the fault,
// when they lead nowhere.
bool follow_links(std::filesystem::path& path, FileFault& fault);

// The standard input as a file to read; it is not closed with the file.
std::unique_ptr<DosFile> standard_input_file();

// What is at one entry of a PATH: a folder (its names, and its name once
// every link is followed), a file, or nothing.
PathEntryFacts path_entry_facts_on_host(const std::string& entry);

// A path as the host's environment spells it: bytes on POSIX, UTF-8 on
// Windows (whose environment the console machine reads as UTF-16).
std::filesystem::path path_from_host_text(std::string_view text);

// Where the host keeps a user's files: `settings` the folder of the
// program's own settings ($XDG_CONFIG_HOME/trelvane or ~/.config/trelvane
// on POSIX, %APPDATA%\Trelvane on Windows), `home` the user's home folder
// ($HOME, %USERPROFILE%), where earlier versions kept them.
// `state` is the folder of what the program keeps for the user between runs
// ($XDG_STATE_HOME/trelvane or ~/.local/state/trelvane, %LOCALAPPDATA%\Trelvane).
struct UserFolders {
  std::filesystem::path settings;
  std::filesystem::path home;
  std::filesystem::path state;
};
UserFolders user_folders(const HostSetting& setting);

// Makes a folder and every missing folder above it, each readable and
// writable by the user alone; true when it is there afterwards.
bool make_private_folders(const std::filesystem::path& folder, FileFault& fault);

}  // namespace tl
