#pragma once
// The DOS services of a program on a real host, alike on every host: the
// process's own environment, files on a host folder that stands for the
// drive, the clock, and the memory of a DOS machine (an image, or one built
// for the run). The host hands over its environment and settings, and says
// what a screen needs.
//
// The settings, from the host's environment:
//   TRELVANE_DRIVE     the folder that stands for the current drive's root,
//                      else the folder where the host keeps the user's files
//                      (drive_folder)
//   TRELVANE_BATCH     the host file that stands for \do.bat; under a
//                      wrapper that takes the hand-off (handoff.h), the
//                      wrapper's hand-off file instead
//   TRELVANE_UNDO      the wrapper's undo state (undo_state.h), maybe
//                      empty; set, beside TRELVANE_BATCH, by a wrapper that
//                      takes the hand-off, and by no other
//   TRELVANE_SET       the PATH the wrapper last set from an answer, empty
//                      at first; set beside TRELVANE_UNDO by a wrapper that
//                      keeps that copy, so that the state need not repeat
//                      the PATH (undo_state.h)
//   TRELVANE_HELP_DIR  the first folder of bare names (PATH.HLP); the
//                      working directory comes next, then the folder the
//                      program was installed with
//   TRELVANE_MEMORY, TRELVANE_PSP, TRELVANE_DOSVER  see host_memory.h
// A relative name is from the working directory.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_services.h"
#include "host/shared/command_processor.h"
#include "host/shared/handoff.h"
#include "host/shared/host_files.h"
#include "host/shared/host_memory.h"
#include "host/shared/undo_state.h"

namespace tl {

// The folder that stands for the root of the current drive: TRELVANE_DRIVE
// when it is set, else the host's folder for the user's files. DOS kept
// PATH.CFG and do.bat in the root of the drive, and earlier versions put
// them at the top of the home folder, among the user's own files; the host
// keeps a program's files in a folder of their own, which is made when the
// program first writes there. A home folder that holds PATH.CFG from
// earlier goes on serving until the user moves the file.
DriveFolder drive_folder(const HostSetting& setting);

// A line of a message on standard error, its bytes as they are, and its
// line end.
void write_to_standard_error(std::string_view line);

class HostDos : public DosServices {
 public:
  // `environment` holds the NAME=value strings as DOS text. Windows tells
  // variable names and file names apart without regard to case
  // (`names_without_case`), POSIX by every byte. `installed_help` is the
  // folder the help file was installed in, found from the program's own
  // place; empty when that is not known. `wrapper_form`, when given, is the
  // form of PATH that the host's wrappers take through the hand-off: with
  // TRELVANE_BATCH set, the program then does the command processor's work
  // itself (command_processor.h) and answers in the hand-off file, and its
  // own PATH is in the DOS form. Without it \do.bat's "@PATH=" line is
  // written to TRELVANE_BATCH for the wrapper to read.
  HostDos(std::vector<std::string> environment, HostSetting setting, bool names_without_case,
          std::filesystem::path installed_help = {}, std::optional<ShellForm> wrapper_form = std::nullopt);
  // A warning that the run left unsaid goes to standard error now, after
  // the host has given back its terminal or console.
  ~HostDos() override;

  std::optional<std::string> environment_variable(std::string_view name) override;
  std::vector<std::string> environment_strings() override { return environment_; }
  std::unique_ptr<DosFile> open_file(std::string_view dos_name, FileMode mode, FileFault& fault) override;
  std::string describe_file(std::string_view dos_name) override;
  bool file_names_ignore_case() override { return names_without_case_; }
  std::unique_ptr<DosFile> open_named_file(std::string_view host_name, FileFault& fault) override;
  std::unique_ptr<DosFile> open_private_file(std::string_view name, FileMode mode, FileFault& fault) override;
  std::string describe_private_file(std::string_view name) override;
  std::string substitute_variables(std::string_view line) override;
  PathEntryFacts path_entry_facts(const std::string& entry) override;
  std::uint32_t time_in_seconds() override;
  std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) override;
  std::uint16_t own_psp_segment() override;
  DosVersion dos_version() override;
  void require_memory() override { memory(); }

  // A setting of the host's environment.
  std::optional<std::string> setting(const char* name) const { return setting_(name); }
  // The folder the program's help and wrappers were installed in, or empty.
  const std::filesystem::path& installed_folder() const { return installed_help_; }
  // Whether the run left a new PATH in \do.bat while no wrapper named a
  // batch file of its own (TRELVANE_BATCH): no shell will then carry it.
  bool new_path_without_wrapper();

  // Whether a wrapper takes this run's answer through the hand-off.
  bool hands_off() const { return wrapper_form_.has_value(); }
  // tl --undo: takes back the newest change by tl that the wrapper's undo
  // state holds, and ends the run.
  [[noreturn]] void undo_last_change();
  // The warning after a new PATH, for standard error once the run has
  // ended; it is then no longer said when the host's DOS goes.
  std::string take_warning() { return std::exchange(warning_, std::string()); }

  // How a message for the user reaches standard error: as its bytes, unless
  // the host shows text another way (the Windows console).
  using MessageWriter = void (*)(std::string_view line);
  void write_message(std::string_view line) const { message_writer_(line); }

 protected:
  void write_messages_with(MessageWriter writer) { message_writer_ = writer; }
  // What the command processor is told of the host; a host adds what only
  // it knows (cmd's code page, its delayed expansion).
  virtual void describe_for_command_processor(CommandProcessorHost&) {}
  // The current PATH as the wrapper sets it and undo's steps keep it, in the
  // form of the PATH the command processor hands out: the host's form, or
  // where that is not the DOS text (cmd's code page) the host's own.
  virtual std::optional<std::string> wrapper_path() { return host_path_; }

 private:
  const HostMemory& memory();
  class AnswerFile;
  // The hand-off file, opened, checked, emptied and unnamed on first use
  // (the reset of \do.bat at the start of the run); false, and the fault,
  // when it is refused.
  // A refused undo's question is forgotten unless this run is the undo.
  bool open_handoff(FileFault& fault, bool undo = false);
  bool names_batch_file(std::string_view dos_name) const;
  // The answer for a new PATH in DOS form; a refusal ends the run.
  bool answer_new_path(std::string_view dos_path, FileFault& fault);
  CommandProcessorHost command_processor_host();
  std::vector<std::string> environment_;
  HostSetting setting_;
  bool names_without_case_;
  std::filesystem::path installed_help_;
  HostDrive drive_;
  HostDrive private_;  // the user's state folder
  std::optional<HostMemory> memory_;
  std::optional<ShellForm> wrapper_form_;  // with the hand-off only
  std::optional<std::string> host_path_;   // the PATH in the host's form
  std::string undo_line_;                  // TRELVANE_UNDO
  KeptPath kept_path_;                     // TRELVANE_SET
  std::filesystem::path handoff_path_;
  std::unique_ptr<HandOffFile> handoff_;
  std::string warning_;
  MessageWriter message_writer_ = &write_to_standard_error;
};

}  // namespace tl
