#pragma once
// A DOS machine in memory, for tests: a screen of cells to assert on, a
// scripted queue of keys and mouse actions, a temporary directory as the
// drive, a given environment, a fixed clock, a memory image, and an exit
// that ends the program run but not the test.
//
// It is also the reference host. Every host's machine is what this one is:
// a Machine whose DOS exit throws ProgramExit, whose require_full_screen
// ends the run with a message and exit code 2 when the screen is too small,
// which has finish(bool), called once after the run with whether it
// ended with a fault's message, and wrapper_hint(), the line said after a
// normal end when no wrapper will carry a new PATH, or nothing
// (driver/host_main.h holds that contract as the concept HostMachine). A real host keeps its terminal or console
// untouched until a screen asks for it, and gives it back in finish.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "host/shared/host_files.h"
#include "dos/machine.h"
#include "host/shared/real_mode_memory.h"

namespace tl {

// Thrown when the program waits for a key that the script does not hold.
struct KeyScriptExhausted {};

class VirtualScreen : public Screen {
 public:
  // The characters of a row from `column`, `length` cells long.
  std::string text(int row, int column = 0, int length = columns) const;
  TextAttr attr(int row, int column) const { return cell(row, column).attr; }
  std::uint8_t character(int row, int column) const { return cell(row, column).character; }
  // Counts the cells presented so far (the terminal sends them then).
  int presents = 0;
  void present() override { ++presents; }
  int beeps = 0;
  void beep() override { ++beeps; }
};

struct ScriptedInput {
  // Pause: the user stops typing here, so the keys after it are not yet in
  // the keyboard buffer when the program empties it.
  enum class Kind { Key, MouseMove, MouseRelease, Pause } kind = Kind::Key;
  KeyCode key = 0;
  int rows = 0;     // mouse movement, in cells
  int columns = 0;
  int button = 0;   // 0 left, 1 right
};

class VirtualKeyboard : public Keyboard {
 public:
  std::deque<ScriptedInput> script;
  bool mouse_installed = true;
  bool mouse_reporting = false;
  MouseStatus mouse;

  bool key_waiting() override;
  KeyCode read_key() override;
  void flush() override;
  void wait_for_input() override;
  bool mouse_reset() override { return mouse_installed; }
  void set_mouse_position(int row, int column) override;
  MouseStatus mouse_status() override;
  void set_mouse_reporting(bool on) override { mouse_reporting = on; }

 private:
  void apply_mouse(const ScriptedInput& input);
  // A scripted mouse action came before the keys that follow it: until the
  // program has looked at the mouse, the next key is not there yet.
  bool mouse_unseen_ = false;
};

class VirtualConsoleIo : public ConsoleIo {
 public:
  VirtualConsoleIo(Screen& screen, TextAttr start_attr) : screen_(screen), attr_(start_attr & 0x7F) {}

  void clear_screen() override;
  void set_text_colour(int colour) override;
  void write(std::string_view text) override;
  void write_standard_output(std::string_view text) override { standard_output += text; }

  TextAttr attr() const { return attr_; }
  std::string standard_output;
  int beeps = 0;

 private:
  Tone tone() const { return coloured_ ? Tone::ConsoleForeground : Tone::Default; }
  void new_line();
  Screen& screen_;
  TextAttr attr_;
  bool coloured_ = false;
};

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

// A new, empty directory in the system's temporary directory, its name
// `prefix` and random characters.
std::filesystem::path make_temporary_directory(std::string_view prefix);

class VirtualMachine : public Machine {
 public:
  explicit VirtualMachine(TextAttr start_attr = 0x07);
  ~VirtualMachine() override;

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
  // The keys scripted after this are typed only after the program has read
  // or thrown away the keys before it (a message that empties the buffer
  // before it waits gets the next key).
  void pause();

  // The drive and the current directory.
  std::filesystem::path drive_path(const std::string& name) const { return drive_root_ / name; }
  std::filesystem::path current_path(const std::string& name) const { return current_dir_ / name; }
  void write_drive_file(const std::string& name, const std::string& bytes) const;
  std::optional<std::string> read_drive_file(const std::string& name) const;
  void write_current_file(const std::string& name, const std::string& bytes) const;

  // Runs a program until it ends and returns its exit code. A program that
  // waits for a key the script lacks ends with `script_ran_out` set and
  // exit code -1; one that returns without exiting gives -2.
  int run(const std::function<void(Machine&)>& program);
  bool script_ran_out = false;
  std::string standard_error;

  // The give-back after a run on a host: nothing to give back, so it notes
  // the call and whether the run ended with a fault's message.
  void finish(bool fault) {
    ++finishes;
    finished_with_fault = fault;
  }
  int finishes = 0;
  bool finished_with_fault = false;
  // No shell reads this machine's batch file but the test's own: the hint is
  // what the test sets.
  std::string wrapper_hint() const { return hint; }
  std::string hint;

 private:
  std::filesystem::path base_;
  std::filesystem::path drive_root_;
  std::filesystem::path current_dir_;
};

}  // namespace tl
