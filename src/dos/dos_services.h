#pragma once
// What the program asks of DOS: its own environment, files by DOS name, the
// time of day, real-mode memory, and the end of the program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/path_check.h"

namespace tl {

// How a program run ends: the exit code and, for a fault of the
// surroundings, the one line that goes to standard error. Thrown by
// `DosServices::exit`; whoever started the program catches it.
struct ProgramExit {
  int code = 0;
  std::string message;
};

// Exit code for faults of the surroundings (no terminal, a file that cannot
// be written), never for a normal end.
inline constexpr int exit_code_surroundings = 2;

struct DosVersion {
  int major = 5;
  int minor = 0;  // the two decimal digits after the point: 3.30 gives 30
};

// Why a file could not be opened, written or replaced, for the Parts that
// act on it (a missing store opens the editor; an unreadable one must never
// be replaced) and for the message the user reads.
enum class FileProblem {
  None,
  Missing,     // there is no file of that name
  Unreadable,  // it is there, but may not be read (or its folder not searched)
  NotRegular,  // a folder, a device or a FIFO: nothing DOS would open as a file
  Unwritable,  // it, or a new file beside it, may not be written
  Changed,     // written back: another program changed it since this run read it
  Locked,      // written back: another program holds its lock and did not let go
  Failed,      // reading or writing failed otherwise (a full disk, an I/O error)
};

struct FileFault {
  FileProblem problem = FileProblem::None;
  std::string reason;  // in the host's words, for a message: "Permission denied"
};

// An open DOS file, read and written as bytes.
class DosFile {
 public:
  virtual ~DosFile() = default;
  // Reads up to `size` bytes; returns how many were read.
  virtual std::size_t read(void* buffer, std::size_t size) = 0;
  // Writes all `size` bytes or reports failure.
  virtual bool write(const void* buffer, std::size_t size) = 0;
  // Sets the position, in bytes from the start.
  virtual bool seek(long offset) = 0;
  virtual long tell() = 0;
  // Ends the use of the file; false when data could not be written.
  virtual bool close() = 0;
  // Why the last write or close failed.
  virtual FileFault fault() const { return {}; }
};

enum class FileMode {
  Read,       // an existing regular file, for reading ("rb")
  Write,      // created or truncated, for writing ("wb", "w+"); an existing
              // file is replaced only when close succeeds, and only when
              // this user may write it; the data is on the disk before close
              // returns
  Reset,      // as Write, for a file that carries nothing the user chose
              // (do.bat's "@exit" at the start of every run): left as it is
              // when it holds exactly what is written already, else replaced
              // in one step all the same but not flushed to the disk first,
              // so that a run that changes nothing costs no wait for the disk
  WriteBack,  // as Write, for a file this run opened for reading before: it
              // is replaced (or created, when it was missing then) only
              // while it is still as that read found it; otherwise close
              // fails with FileProblem::Changed and the file stays as the
              // other program left it. The check and the replacing run
              // under a lock that every run takes; one who cannot have it
              // within about two seconds gets FileProblem::Locked, from
              // open or from close, and nothing is written
  Handover,   // as Write, for a file that another program reads at once and
              // removes (do.bat with a new PATH): replaced in one step, but
              // not flushed to the disk first, since nothing would be kept
              // by waiting for it
};

class DosServices {
 public:
  virtual ~DosServices() = default;

  // The program's own environment, as it received it at start.
  virtual std::optional<std::string> environment_variable(std::string_view name) = 0;
  // Every NAME=value string of that environment, in order.
  virtual std::vector<std::string> environment_strings() = 0;

  // "\NAME" is a file in the root directory of the current drive, a bare
  // "NAME" one in the current directory. Returns null when the file cannot
  // be opened, and `fault` says why. Opening never waits: a FIFO or a
  // device is not a regular file and cannot be opened.
  virtual std::unique_ptr<DosFile> open_file(std::string_view dos_name, FileMode mode, FileFault& fault) = 0;
  // The file a DOS name stands for, as the user knows it (for messages).
  virtual std::string describe_file(std::string_view dos_name) = 0;

  // Whether file names are the same whatever the letter case of their
  // letters, as on DOS and Windows, so that C:\BIN and c:\bin name one
  // directory; on a POSIX host they are two.
  virtual bool file_names_ignore_case() = 0;

  // A file the user names in the host's own spelling, as on a command line
  // (from the working directory when relative; "-" is the standard input),
  // opened for reading as open_file opens one.
  virtual std::unique_ptr<DosFile> open_named_file(std::string_view host_name, FileFault& fault);
  // A file in the user's private folder for the program's state, where the
  // program keeps what it could not put in the drive's root: made, the
  // user's alone, when first written. Null and the fault where the host has
  // none.
  virtual std::unique_ptr<DosFile> open_private_file(std::string_view name, FileMode mode, FileFault& fault);
  virtual std::string describe_private_file(std::string_view name) { return std::string(name); }

  // A line as the command processor reads it from a batch file: %NAME% and
  // the like substituted from the environment.
  virtual std::string substitute_variables(std::string_view line) { return std::string(line); }
  // What is at one entry of a PATH, as far as the host can tell.
  virtual PathEntryFacts path_entry_facts(const std::string& entry);

  // The time of day, in seconds.
  virtual std::uint32_t time_in_seconds() = 0;

  // Real-mode memory and the facts the start-up code records.
  virtual std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) = 0;
  virtual std::uint16_t own_psp_segment() = 0;
  virtual DosVersion dos_version() = 0;
  // A command that reads real-mode memory calls this before it draws
  // anything: memory that cannot be had (an image that cannot be read, a
  // setting not of its form) ends the program with a message and exit
  // code 2 while the screen is still untouched.
  virtual void require_memory() {}

  // A screen that needs all 80 x 25 cells calls this first; without them
  // the program ends with a message and exit code 2.
  virtual void require_full_screen() = 0;

  // Ends the program with the exit code; a message goes to standard error as
  // one line.
  [[noreturn]] void exit(int code, std::string message = {});
  // Ends the program for a fault of its surroundings: the message on
  // standard error, exit code 2.
  [[noreturn]] void fail(std::string message);
};

// The program's own PATH variable; empty when it is missing.
std::string current_path(DosServices& dos);

}  // namespace tl
