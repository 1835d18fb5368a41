#pragma once
// The DOS machine on Windows with a console: the screen is the top-left
// 80 x 25 cells of the console's visible window, the keyboard its input
// events, the drive a host folder, the environment the process's own.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_host.h"
#include "platform/console_keyboard.h"
#include "platform/console_screen.h"
#include "platform/host_files.h"
#include "platform/host_memory.h"
#include "platform/machine.h"

namespace tl {

class ConsoleText : public Console {
 public:
  ConsoleText(ConsoleScreen& screen, const ConsoleHost& host)
      : screen_(screen), host_(host), attr_(static_cast<unsigned char>(host.attributes & 0x7F)) {}

  void clear_screen() override;
  void set_text_colour(int colour) override;
  void write(std::string_view text) override;
  void write_standard_output(std::string_view text) override;

 private:
  void line_feed();
  ConsoleScreen& screen_;
  const ConsoleHost& host_;
  unsigned char attr_;
  bool coloured_ = false;
};

class ConsoleMachine;

class ConsoleDos : public DosServices {
 public:
  explicit ConsoleDos(ConsoleMachine& machine);

  std::optional<std::string> environment_variable(std::string_view name) override;
  std::vector<std::string> environment_strings() override { return environment_; }
  std::unique_ptr<DosFile> open_file(std::string_view dos_name, FileMode mode) override;
  std::string describe_file(std::string_view dos_name) override;
  std::uint32_t time_in_seconds() override;
  std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) override;
  std::uint16_t own_psp_segment() override;
  DosVersion dos_version() override;
  void require_memory() override { memory(); }
  void require_full_screen() override;

 private:
  const HostMemory& memory();
  ConsoleMachine& machine_;
  std::vector<std::string> environment_;
  HostDrive drive_;
  std::optional<HostMemory> memory_;
  // The settings the memory reads, as UTF-8, while it reads them.
  std::map<std::string, std::string> settings_;
};

class ConsoleMachine : public Machine {
 public:
  ConsoleMachine();
  ~ConsoleMachine() override;

  bool has_console() const { return host_.present(); }
  // The size of the console's visible window in cells, 0 when it cannot tell.
  void window_size(int& rows, int& columns) const;
  // A screen runs from here on: keys are read as events.
  void take_console();
  // Shows what is still to be shown and gives the console back as it was
  // found: input and output modes, cursor, attributes, quick edit.
  void finish();
  // The words of the command line after the program's name, in code page
  // 437.
  std::vector<std::string> command_words() const;

 private:
  ConsoleHost host_;
  bool finished_ = false;
  ConsoleScreen screen_;
  ConsoleText console_;
  ConsoleKeyboard keyboard_;
  ConsoleDos dos_;
};

// Text from the host (UTF-16) as DOS text in code page 437; a character
// code page 437 lacks becomes "?".
std::string dos_text(std::wstring_view text);

}  // namespace tl
