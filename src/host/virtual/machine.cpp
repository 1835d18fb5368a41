#include "host/virtual/machine.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "host/shared/percent_expansion.h"

namespace tl {

namespace fs = std::filesystem;

std::string VirtualScreen::text(int row, int column, int length) const {
  std::string result;
  for (int i = 0; i < length && column + i < columns; ++i) result += static_cast<char>(character(row, column + i));
  return result;
}

// ---------------------------------------------------------------------------

bool VirtualKeyboard::key_waiting() {
  return !mouse_unseen_ && !script.empty() && script.front().kind == ScriptedInput::Kind::Key;
}

KeyCode VirtualKeyboard::read_key() {
  for (;;) {
    if (script.empty()) throw KeyScriptExhausted{};
    const ScriptedInput input = script.front();
    script.pop_front();
    if (input.kind == ScriptedInput::Kind::Key) return input.key;
    if (input.kind != ScriptedInput::Kind::Pause) apply_mouse(input);
  }
}

void VirtualKeyboard::flush() {
  while (!script.empty() && script.front().kind == ScriptedInput::Kind::Key) script.pop_front();
  if (!script.empty() && script.front().kind == ScriptedInput::Kind::Pause) script.pop_front();
}

void VirtualKeyboard::wait_for_input() {
  if (mouse_unseen_) return;
  if (script.empty()) throw KeyScriptExhausted{};
  if (script.front().kind == ScriptedInput::Kind::Key) return;
  const bool pause = script.front().kind == ScriptedInput::Kind::Pause;
  if (!pause) apply_mouse(script.front());
  script.pop_front();
  mouse_unseen_ = !pause;
}

void VirtualKeyboard::set_mouse_position(int row, int column) {
  mouse.row = row;
  mouse.column = column;
}

MouseStatus VirtualKeyboard::mouse_status() {
  mouse_unseen_ = false;
  const MouseStatus status = mouse;
  mouse.left_releases = 0;
  mouse.right_releases = 0;
  return status;
}

void VirtualKeyboard::apply_mouse(const ScriptedInput& input) {
  if (!mouse_installed) return;
  if (input.kind == ScriptedInput::Kind::MouseMove) {
    mouse.row += input.rows;
    mouse.column += input.columns;
  } else if (input.button == 0) {
    ++mouse.left_releases;
  } else {
    ++mouse.right_releases;
  }
}

// ---------------------------------------------------------------------------

void VirtualConsoleIo::clear_screen() {
  screen_.fill_all(Cell{' ', attr_, tone()});
  screen_.set_cursor(0, 0);
}

void VirtualConsoleIo::set_text_colour(int colour) {
  attr_ = console_attribute(attr_, colour);
  coloured_ = true;
}

void VirtualConsoleIo::new_line() {
  if (screen_.cursor_row() == Screen::rows - 1) {
    screen_.scroll_up(0, 0, Screen::rows - 1, Screen::columns - 1, 1, attr_);
    for (int column = 0; column < Screen::columns; ++column)
      screen_.put_cell(Screen::rows - 1, column, Cell{' ', attr_, tone()});
  } else {
    screen_.set_cursor(screen_.cursor_row() + 1, screen_.cursor_column());
  }
}

void VirtualConsoleIo::write(std::string_view text) {
  for (const char byte : text) {
    const auto ch = static_cast<std::uint8_t>(byte);
    switch (ch) {
      case '\n':
        new_line();
        break;
      case '\r':
        screen_.set_cursor(screen_.cursor_row(), 0);
        break;
      case '\a':
        ++beeps;
        break;
      case '\b':
        if (screen_.cursor_column() > 0) screen_.set_cursor(screen_.cursor_row(), screen_.cursor_column() - 1);
        break;
      default:
        screen_.put_cell(screen_.cursor_row(), screen_.cursor_column(), Cell{ch, attr_, tone()});
        if (screen_.cursor_column() == Screen::columns - 1) {
          screen_.set_cursor(screen_.cursor_row(), 0);
          new_line();
        } else {
          screen_.set_cursor(screen_.cursor_row(), screen_.cursor_column() + 1);
        }
    }
  }
}

// ---------------------------------------------------------------------------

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
  if (!full_screen) fail("tl: this screen needs a terminal of at least 80 columns and 25 rows");
}

// ---------------------------------------------------------------------------

fs::path make_temporary_directory(std::string_view prefix) {
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[9];
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(random()));
    const fs::path path = base / (std::string(prefix) + name);
    // Creating it is the test of whether the name was free.
    if (fs::create_directory(path)) return path;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

VirtualMachine::VirtualMachine(TextAttr start_attr)
    : Machine(screen, console, keyboard, dos),
      console(screen, start_attr),
      dos(HostDrive(fs::path(), fs::path())),
      base_(make_temporary_directory("trelvane-vm-")),
      drive_root_(base_ / "drive"),
      current_dir_(base_ / "current") {
  fs::create_directories(drive_root_);
  fs::create_directories(current_dir_);
  dos.drive = HostDrive(drive_root_, current_dir_);
  screen.fill_all(Cell{' ', start_attr, Tone::Host});
}

VirtualMachine::~VirtualMachine() {
  std::error_code error;
  if (fs::remove_all(base_, error) != static_cast<std::uintmax_t>(-1) && !error) return;
  // Windows removes no file that a test left read-only; a link is left as
  // it is, whatever it points to.
  for (fs::recursive_directory_iterator it(base_, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
  }
  fs::remove_all(base_, error);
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

void VirtualMachine::pause() { keyboard.script.push_back({ScriptedInput::Kind::Pause, 0, 0, 0, 0}); }

void VirtualMachine::write_drive_file(const std::string& name, const std::string& bytes) const {
  std::ofstream(drive_path(name), std::ios::binary) << bytes;
}

void VirtualMachine::write_current_file(const std::string& name, const std::string& bytes) const {
  std::ofstream(current_path(name), std::ios::binary) << bytes;
}

std::optional<std::string> VirtualMachine::read_drive_file(const std::string& name) const {
  std::ifstream file(drive_path(name), std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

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
