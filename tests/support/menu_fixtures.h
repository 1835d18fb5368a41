#pragma once
// Menu stores as files for tests: slots as the editor writes them, or as
// other programs might.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "host/virtual/machine.h"

namespace tl::testing {

// A slot as the editor writes it: the text padded with blanks to 70, a NUL,
// and nine bytes that are never interpreted (zero unless given).
inline std::string editor_slot(const std::string& text, const std::string& tail = std::string(9, '\0')) {
  std::string slot = text;
  slot.resize(70, ' ');
  slot += '\0';
  slot += tail;
  slot.resize(80, '\0');
  return slot;
}

// A slot holding the text, then a NUL and zero bytes.
inline std::string short_slot(const std::string& text) {
  std::string slot = text;
  slot.resize(80, '\0');
  return slot;
}

// Twenty slots as the editor writes them; missing texts are empty.
inline std::string editor_store(const std::vector<std::string>& texts) {
  std::string file;
  for (std::size_t i = 0; i < 20; ++i) file += editor_slot(i < texts.size() ? texts[i] : std::string());
  return file;
}

// Twenty slots of the given short texts.
inline std::string short_store(const std::vector<std::string>& texts) {
  std::string file;
  for (std::size_t i = 0; i < 20; ++i) file += short_slot(i < texts.size() ? texts[i] : std::string());
  return file;
}

// The 70-character text of slot i of a file as the editor writes it.
inline std::string slot_text(const std::string& file, std::size_t i) { return file.substr(80 * i, 70); }

inline std::string padded(const std::string& text, std::size_t width) {
  std::string result = text;
  result.resize(width, ' ');
  return result;
}

// A PATH.CFG that `make` makes something that cannot be read (`reason`) is
// left as it is by the path menu and the editor: no blank editor, one line
// naming it and why, exit code 2.
inline void expect_store_left_as_it_is(const std::function<void(const std::filesystem::path&)>& make,
                                       const std::string& reason, std::filesystem::file_type kind) {
  for (const char* command : {"", "/E"}) {
    SCOPED_TRACE(std::string("command ") + command);
    VirtualMachine vm;
    make(vm.drive_path("PATH.CFG"));
    vm.press(key::F10);
    EXPECT_EQ(vm.run([&](Machine& m) { run_trelvane(m, {command}); }), 2);
    EXPECT_EQ(vm.standard_error, "tl: cannot read the stored paths in " + vm.drive_path("PATH.CFG").string() + ": " +
                                     reason + "; the file is left as it is");
    EXPECT_NE(vm.screen.character(1, 2), 0xC9) << "no editor";
    EXPECT_EQ(std::filesystem::status(vm.drive_path("PATH.CFG")).type(), kind);
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit");
  }
}

}  // namespace tl::testing
