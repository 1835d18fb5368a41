#pragma once
// A DOS machine in memory, for tests: a screen of cells to assert on, a
// scripted queue of keys and mouse actions, a temporary directory as the
// drive, a given environment, a fixed clock, a memory image, and an exit
// that ends the program run but not the test.
//
// It is also the reference host, and its files are the roles every host's
// folder has (driver/host_main.h holds the contract as the concept
// HostMachine):
//   machine      the Machine and its DOS services: the DOS exit throws
//                ProgramExit; require_full_screen ends the run with a
//                message and exit code 2 when the screen is too small
//   screen       the 80 x 25 cells
//   console_io   the C library's console writes and standard output
//   keyboard     the keys and the mouse
//   files        the drive: a folder of host files
//   give_back    finish(bool), called once after the run with whether it
//                ended with a fault's message
//   wrapper_hint the line said after a normal end when no wrapper will
//                carry a new PATH, or nothing
// A real host keeps its terminal or console untouched until a screen asks
// for it, and gives it back in finish.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/machine.h"
#include "host/shared/host_dos.h"
#include "host/shared/host_files.h"
#include "host/shared/real_mode_memory.h"
#include "host/virtual/console_io.h"
#include "host/virtual/files.h"
#include "host/virtual/keyboard.h"
#include "host/virtual/screen.h"

namespace tl {

class VirtualDos : public DosServices {
 public:
  explicit VirtualDos(HostDrive drive) : drive(std::move(drive)) {}

  std::vector<std::string> environment;
  HostDrive drive;
  std::uint32_t seconds = 0x0001E240;
  RealModeMemory memory;
  std::uint16_t psp_segment = 0;
  DosVersion version{5, 0};
  bool full_screen = true;
  // DOS's rule by default; false gives a POSIX host's.
  bool names_ignore_case = true;

  std::optional<std::string> environment_variable(std::string_view name) override;
  std::vector<std::string> environment_strings() override { return environment; }
  std::unique_ptr<DosFile> open_file(std::string_view dos_name, FileMode mode, FileFault& fault) override {
    return drive.open(dos_name, mode, fault);
  }
  std::string describe_file(std::string_view dos_name) override { return drive.host_path(dos_name).string(); }
  // A named file from the drive's host files; "-" reads `standard_input`.
  std::unique_ptr<DosFile> open_named_file(std::string_view host_name, FileFault& fault) override;
  std::string standard_input;
  std::string substitute_variables(std::string_view line) override;
  PathEntryFacts path_entry_facts(const std::string& entry) override { return path_entry_facts_on_host(entry); }
  bool file_names_ignore_case() override { return names_ignore_case; }
  std::uint32_t time_in_seconds() override { return seconds; }
  std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) override {
    return memory.peek_word(segment, offset);
  }
  std::uint16_t own_psp_segment() override { return psp_segment; }
  DosVersion dos_version() override { return version; }
  void require_full_screen() override;
};

class VirtualMachine : public Machine {
 public:
  explicit VirtualMachine(TextAttr start_attr = attr(Colour::LightGrey));

 private:
  // First, so that the folders are there before the drive names them, and
  // are removed last.
  VirtualFolders folders_;

 public:
  VirtualScreen screen;
  VirtualConsoleIo console;
  VirtualKeyboard keyboard;
  VirtualDos dos;

  // Scripting.
  void press(KeyCode key);
  void press(std::initializer_list<KeyCode> keys);
  void type(std::string_view text);  // each character as its key
  void move_mouse(int rows, int columns);
  void release_mouse_button(int button);  // 0 left, 1 right
  // A left click the host reports with its cell (a terminal, the console).
  void click_mouse(int row, int column);
  // The keys scripted after this are typed only after the program has read
  // or thrown away the keys before it (a message that empties the buffer
  // before it waits gets the next key).
  void pause();

  // The drive and the current directory (files.h).
  std::filesystem::path drive_path(const std::string& name) const { return folders_.drive_path(name); }
  std::filesystem::path current_path(const std::string& name) const { return folders_.current_path(name); }
  void write_drive_file(const std::string& name, const std::string& bytes) const {
    folders_.write_drive_file(name, bytes);
  }
  std::optional<std::string> read_drive_file(const std::string& name) const { return folders_.read_drive_file(name); }
  void write_current_file(const std::string& name, const std::string& bytes) const {
    folders_.write_current_file(name, bytes);
  }

  // Runs a program until it ends and returns its exit code. A program that
  // waits for a key the script lacks ends with `script_ran_out` set and
  // exit code -1; one that returns without exiting gives -2.
  int run(const std::function<void(Machine&)>& program);
  bool script_ran_out = false;
  std::string standard_error;

  // The give-back after a run on a host (give_back.cpp): nothing to give
  // back, so it notes the call and whether the run ended with a fault's
  // message.
  void finish(bool fault);
  int finishes = 0;
  bool finished_with_fault = false;
  // The line after a run that no wrapper carries (wrapper_hint.cpp): what
  // the test sets.
  std::string wrapper_hint() const;
  // A message line on standard error, as its bytes.
  void write_message(std::string_view line) const { write_to_standard_error(line); }
  std::string hint;
};

}  // namespace tl
