#include "host/shared/host_dos.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "dos/letter_case.h"
#include "host/shared/percent_expansion.h"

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

HostDrive host_drive(const HostSetting& setting, const fs::path& installed_help) {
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
  HostDrive drive([setting] { return drive_folder(setting); }, help, path_setting("TRELVANE_BATCH"));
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
                 fs::path installed_help)
    : environment_(std::move(environment)),
      setting_(std::move(setting)),
      names_without_case_(names_without_case),
      installed_help_(std::move(installed_help)),
      drive_(host_drive(setting_, installed_help_)),
      private_([setting = setting_] { return DriveFolder{user_folders(setting).state, true}; }, ".") {}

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

bool HostDos::new_path_without_wrapper() {
  if (const auto batch = setting_("TRELVANE_BATCH"); batch && !batch->empty()) return false;
  FileFault fault;
  const auto file = open_file("\\do.bat", FileMode::Read, fault);
  if (!file) return false;
  char start[6];
  const bool path = file->read(start, sizeof start) == sizeof start && std::string_view(start, sizeof start) == "@PATH=";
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
  return drive_.open(dos_name, mode, fault);
}

std::string HostDos::describe_file(std::string_view dos_name) { return drive_.host_path(dos_name).string(); }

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
