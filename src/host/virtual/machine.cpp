#include "host/virtual/machine.h"

#include <algorithm>

#include "host/shared/percent_expansion.h"

namespace tl {

std::optional<std::string> VirtualDos::environment_variable(std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

namespace {

// Standard input of the tests' own.
class ScriptedInputFile : public DosFile {
 public:
  explicit ScriptedInputFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(void* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, bytes_.size() - position_);
    bytes_.copy(static_cast<char*>(buffer), count, position_);
    position_ += count;
    return count;
  }
  bool write(const void*, std::size_t) override { return false; }
  bool seek(long offset) override { return offset == static_cast<long>(position_); }
  long tell() override { return static_cast<long>(position_); }
  bool close() override { return true; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<DosFile> VirtualDos::open_named_file(std::string_view host_name, FileFault& fault) {
  fault = FileFault{};
  if (host_name == "-") return std::make_unique<ScriptedInputFile>(standard_input);
  return drive.open_host_file(std::filesystem::path(host_name), fault);
}

std::string VirtualDos::substitute_variables(std::string_view line) {
  return expand_percent_signs(line, [this](const std::string& name) { return environment_variable(name); });
}

void VirtualDos::require_full_screen() {
  if (!full_screen) fail("tl: this screen needs a terminal of at least 80 columns and 24 rows");
}

VirtualMachine::VirtualMachine(TextAttr start_attr)
    : Machine(screen, console, keyboard, dos),
      console(screen, start_attr),
      dos(HostDrive(folders_.drive_root(), folders_.current_folder())) {
  screen.fill_all(Cell{' ', start_attr, Tone::Host});
}

void VirtualMachine::press(KeyCode key) { keyboard.script.push_back({ScriptedInput::Kind::Key, key, 0, 0, 0}); }

void VirtualMachine::press(std::initializer_list<KeyCode> keys) {
  for (const KeyCode key : keys) press(key);
}

void VirtualMachine::type(std::string_view text) {
  for (const char ch : text) press(key_for_character(static_cast<std::uint8_t>(ch)));
}

void VirtualMachine::move_mouse(int rows, int columns) {
  keyboard.script.push_back({ScriptedInput::Kind::MouseMove, 0, rows, columns, 0});
}

void VirtualMachine::release_mouse_button(int button) {
  keyboard.script.push_back({ScriptedInput::Kind::MouseRelease, 0, 0, 0, button});
}

void VirtualMachine::click_mouse(int row, int column) {
  keyboard.script.push_back({ScriptedInput::Kind::MouseRelease, 0, row, column, 0, true});
}

void VirtualMachine::pause() { keyboard.script.push_back({ScriptedInput::Kind::Pause, 0, 0, 0, 0}); }

int VirtualMachine::run(const std::function<void(Machine&)>& program) {
  script_ran_out = false;
  try {
    program(*this);
  } catch (const ProgramExit& exit) {
    standard_error += exit.message;
    return exit.code;
  } catch (const KeyScriptExhausted&) {
    script_ran_out = true;
    return -1;
  }
  return -2;
}

}  // namespace tl
