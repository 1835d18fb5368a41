#include "host/shared/host_dos.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "dos/letter_case.h"
#include "dos/printable_text.h"
#include "host/shared/percent_expansion.h"
#include "host/shared/undo_state.h"

namespace tl {

namespace fs = std::filesystem;

namespace {

bool same_name(std::string_view a, std::string_view b, bool without_case) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (without_case ? !same_ignoring_case(a[i], b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

bool folder_holds(const fs::path& folder, std::string_view dos_name) {
  std::error_code error;
  return fs::is_regular_file(HostDrive(folder, folder).host_path(dos_name), error);
}

// The hand-off file a wrapper named, when this host takes the hand-off. A
// wrapper that takes it always hands over its undo state, empty at first;
// one that reads \do.bat's line hands over none.
fs::path handoff_file(const HostSetting& setting, const std::optional<ShellForm>& wrapper_form) {
  if (!wrapper_form || !setting("TRELVANE_UNDO")) return {};
  const auto batch = setting("TRELVANE_BATCH");
  return batch && !batch->empty() ? path_from_host_text(*batch) : fs::path();
}

HostDrive host_drive(const HostSetting& setting, const fs::path& installed_help, bool hand_off) {
  const auto path_setting = [&](const char* name) {
    const auto value = setting(name);
    return value ? path_from_host_text(*value) : fs::path();
  };
  std::error_code error;
  fs::path working = fs::current_path(error);
  if (error) working = ".";
  fs::path help = path_setting("TRELVANE_HELP_DIR");
  std::vector<fs::path> more_help;
  if (help.empty())
    help = working;
  else
    more_help.push_back(working);
  if (!installed_help.empty()) more_help.push_back(installed_help);
  // The hand-off file is no file of the drive's: the drive never opens it.
  HostDrive drive([setting] { return drive_folder(setting); }, help,
                  hand_off ? fs::path() : path_setting("TRELVANE_BATCH"));
  drive.look_for_bare_names_in(std::move(more_help));
  return drive;
}

}  // namespace

DriveFolder drive_folder(const HostSetting& setting) {
  if (const auto drive = setting("TRELVANE_DRIVE"); drive && !drive->empty())
    return DriveFolder{path_from_host_text(*drive), false};
  const UserFolders folders = user_folders(setting);
  constexpr std::string_view store = "\\PATH.CFG";
  if (!folder_holds(folders.settings, store) && folder_holds(folders.home, store))
    return DriveFolder{folders.home, false};
  return DriveFolder{folders.settings, true};
}

HostDos::HostDos(std::vector<std::string> environment, HostSetting setting, bool names_without_case,
                 fs::path installed_help, std::optional<ShellForm> wrapper_form)
    : environment_(std::move(environment)),
      setting_(std::move(setting)),
      names_without_case_(names_without_case),
      installed_help_(std::move(installed_help)),
      drive_(host_drive(setting_, installed_help_, !handoff_file(setting_, wrapper_form).empty())),
      private_(
          [setting = setting_] {
            return DriveFolder{user_folders(setting).state, true};
          },
          "."),
      handoff_path_(handoff_file(setting_, wrapper_form)) {
  if (handoff_path_.empty()) return;
  // Under the wrapper the program is the DOS program it was: its PATH has
  // DOS's ';' between the entries, whatever the host puts there. The undo
  // state is the wrapper's, no variable of the user's.
  wrapper_form_ = wrapper_form;
  std::erase_if(environment_, [this](std::string& entry) {
    constexpr std::string_view path = "PATH=";
    constexpr std::string_view undo = "TRELVANE_UNDO=";
    constexpr std::string_view kept = "TRELVANE_SET=";
    if (same_name(std::string_view(entry).substr(0, path.size()), path, names_without_case_)) {
      // The first of two is the one the program reads.
      if (!host_path_) host_path_ = entry.substr(path.size());
      entry = std::string(path) + dos_form_of_path(std::string_view(entry).substr(path.size()), *wrapper_form_);
    } else if (entry.compare(0, undo.size(), undo) == 0) {
      undo_line_ = entry.substr(undo.size());
      return true;
    } else if (entry.compare(0, kept.size(), kept) == 0) {
      kept_path_ = entry.substr(kept.size());
      return true;
    }
    return false;
  });
}

std::unique_ptr<DosFile> HostDos::open_named_file(std::string_view host_name, FileFault& fault) {
  fault = FileFault{};
  if (host_name == "-") return standard_input_file();
  return drive_.open_host_file(path_from_host_text(host_name), fault);
}

std::unique_ptr<DosFile> HostDos::open_private_file(std::string_view name, FileMode mode, FileFault& fault) {
  return private_.open("\\" + std::string(name), mode, fault);
}

std::string HostDos::describe_private_file(std::string_view name) {
  return private_.host_path("\\" + std::string(name)).string();
}

std::string HostDos::substitute_variables(std::string_view line) {
  return expand_percent_signs(line, [this](const std::string& name) { return environment_variable(name); });
}

PathEntryFacts HostDos::path_entry_facts(const std::string& entry) { return path_entry_facts_on_host(entry); }

void write_to_standard_error(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

HostDos::~HostDos() {
  if (!warning_.empty()) message_writer_(warning_);
}

bool HostDos::names_batch_file(std::string_view dos_name) const {
  if (dos_name.size() >= 2 && dos_name[1] == ':') dos_name.remove_prefix(2);
  return !dos_name.empty() && (dos_name[0] == '\\' || dos_name[0] == '/') &&
         same_name(dos_name.substr(1), "do.bat", true);
}

bool HostDos::open_handoff(FileFault& fault, bool undo) {
  if (handoff_) return true;
  handoff_ = open_handoff_file(handoff_path_, fault);
  if (!handoff_) return false;
  // A refused undo asks to be told again at once: any other run forgets it.
  if (undo || !undo_state_asks(undo_line_)) return true;
  UndoState state = decode_undo_state(undo_line_, kept_path_);
  if (state.asked) {
    state.asked.reset();
    undo_line_ = encode_undo_state(state, kept_path_);
    return handoff_->write_answer(handoff_answer(std::nullopt, undo_line_), fault);
  }
  return true;
}

CommandProcessorHost HostDos::command_processor_host() {
  CommandProcessorHost host;
  host.form = *wrapper_form_;
  host.current_path = host_path_;
  host.variable = [this](const std::string& name) { return environment_variable(name); };
  host.is_folder = [](const std::string& entry) {
    std::error_code error;
    return fs::is_directory(path_from_host_text(entry), error);
  };
  describe_for_command_processor(host);
  return host;
}

bool HostDos::answer_new_path(std::string_view dos_path, FileFault& fault) {
  NewPathOutcome outcome = carry_new_path(command_processor_host(), dos_path);
  if (!outcome.refusal.empty()) {
    // The answer stays empty: the wrapper changes nothing.
    handoff_->write_answer({}, fault);
    fail(outcome.refusal);
  }
  if (!outcome.path) return true;
  // The wrapper that keeps a copy keeps this PATH next.
  const KeptPath kept = kept_path_ ? outcome.path : std::nullopt;
  const std::string line = push_onto_undo_line(undo_line_, kept_path_, UndoStep{wrapper_path(), *outcome.path}, kept);
  if (!handoff_->write_answer(handoff_answer(outcome.path, line), fault)) return false;
  // A line for each kind, each shown as it may go to a terminal.
  warning_ = printable_text(not_folders_warning(outcome.not_folders));
  if (const std::string added = printable_text(added_findings_warning(outcome.added_findings)); !added.empty())
    warning_ += (warning_.empty() ? "" : "\n") + added;
  return true;
}

// \do.bat as the DOS program writes it, under the wrapper: the reset's
// "@exit" is kept nowhere, and "@PATH=" with a new PATH is answered when the
// file is closed.
class HostDos::AnswerFile : public DosFile {
 public:
  AnswerFile(HostDos& dos, bool answers) : dos_(dos), answers_(answers) {}
  std::size_t read(void*, std::size_t) override { return 0; }
  bool write(const void* buffer, std::size_t size) override {
    text_.append(static_cast<const char*>(buffer), size);
    return true;
  }
  bool seek(long offset) override { return offset == 0; }
  long tell() override { return static_cast<long>(text_.size()); }
  bool close() override {
    constexpr std::string_view command = "@PATH=";
    if (!answers_ || text_.compare(0, command.size(), command) != 0) return true;
    return dos_.answer_new_path(std::string_view(text_).substr(command.size()), fault_);
  }
  FileFault fault() const override { return fault_; }

 private:
  HostDos& dos_;
  bool answers_;
  std::string text_;
  FileFault fault_;
};

void HostDos::undo_last_change() {
  if (!wrapper_form_)
    exit(exit_code_surroundings,
         "tl: --undo needs the shell wrapper, which keeps what tl changed; no wrapper started this run "
         "(see tl(1), SHELL WRAPPER)");
  FileFault fault;
  if (!open_handoff(fault, true))
    fail("tl: cannot write the batch file " + handoff_path_.string() + ": " + fault.reason);
  const UndoOutcome outcome =
      undo_one_step(decode_undo_state(undo_line_, kept_path_), wrapper_path(), host_separator(*wrapper_form_));
  const KeptPath kept = kept_path_ && outcome.path ? outcome.path : kept_path_;
  if (!handoff_->write_answer(handoff_answer(outcome.path, encode_undo_state(outcome.state, kept)), fault))
    fail("tl: cannot write the batch file " + handoff_path_.string() + ": " + fault.reason);
  exit(outcome.exit_code, outcome.message);
}

bool HostDos::new_path_without_wrapper() {
  if (const auto batch = setting_("TRELVANE_BATCH"); batch && !batch->empty()) return false;
  FileFault fault;
  const auto file = open_file("\\do.bat", FileMode::Read, fault);
  if (!file) return false;
  char start[6];
  const bool path = file->read(start, sizeof start) == sizeof start &&
                    std::string_view(start, sizeof start) == "@PATH=";
  file->close();
  return path;
}

std::optional<std::string> HostDos::environment_variable(std::string_view name) {
  for (const std::string& entry : environment_) {
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        same_name(std::string_view(entry).substr(0, name.size()), name, names_without_case_))
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::unique_ptr<DosFile> HostDos::open_file(std::string_view dos_name, FileMode mode, FileFault& fault) {
  if (wrapper_form_ && names_batch_file(dos_name)) {
    if (mode == FileMode::Read) {
      fault = FileFault{FileProblem::Missing, "the wrapper reads the answer, not a batch file"};
      return nullptr;
    }
    if (!open_handoff(fault)) return nullptr;
    return std::make_unique<AnswerFile>(*this, mode != FileMode::Reset);
  }
  return drive_.open(dos_name, mode, fault);
}

std::string HostDos::describe_file(std::string_view dos_name) {
  if (wrapper_form_ && names_batch_file(dos_name)) return handoff_path_.string();
  return drive_.host_path(dos_name).string();
}

std::uint32_t HostDos::time_in_seconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

const HostMemory& HostDos::memory() {
  if (!memory_) {
    // The settings' texts live until the memory is made of them.
    std::map<std::string, std::string> texts;
    memory_ = load_host_memory(
        [&](const char* name) -> const char* {
          const auto value = setting_(name);
          return value ? texts.try_emplace(name, *value).first->second.c_str() : nullptr;
        },
        environment_);
  }
  return *memory_;
}

std::uint16_t HostDos::peek_word(std::uint16_t segment, std::uint16_t offset) {
  return memory().memory.peek_word(segment, offset);
}

std::uint16_t HostDos::own_psp_segment() { return memory().psp_segment; }

DosVersion HostDos::dos_version() { return memory().version; }

}  // namespace tl
