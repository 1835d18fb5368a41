#include "pictures.h"

#include <cstdint>

#include "driver/dispatch.h"
#include "support/dos_memory_image.h"

namespace tl {
namespace {

// The stored paths of the pictures: what a user of a POSIX system keeps.
const std::vector<std::string> stored_paths = {
    "/usr/local/bin;/usr/bin;/bin",
    "/opt/gcc-14/bin;/usr/local/bin;/usr/bin;/bin",
    "/home/ada/.cargo/bin;/usr/local/bin;/usr/bin;/bin",
    "/opt/texlive/2024/bin/x86_64-linux;/usr/bin;/bin",
    "/home/ada/bin;/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/bin",
    "/opt/qt6/bin;/opt/cmake/bin;/usr/bin;/bin",
    "/usr/lib/jvm/java-21/bin;/usr/bin;/bin",
};

// PATH.CFG as the menu editor writes it: twenty slots of the text padded
// with blanks to 70, a zero byte and nine bytes of zero.
std::string menu_store() {
  std::string file;
  for (std::size_t i = 0; i < 20; ++i) {
    std::string slot = i < stored_paths.size() ? stored_paths[i] : std::string();
    slot.resize(70, ' ');
    slot.resize(80, '\0');
    file += slot;
  }
  return file;
}

const std::vector<std::string> environment = {
    "HOME=/home/ada",  "LANG=C.UTF-8",        "PATH=/home/ada/bin;/usr/local/bin;/usr/bin;/bin",
    "SHELL=/bin/bash", "TERM=xterm-256color",
};

// The memory of a DOS machine whose primary command processor at 0800
// holds the environment above in a block of 512 bytes at 3000, and the
// program's own PSP at 1000 below it.
void place_memory(VirtualMachine& vm) {
  constexpr std::uint16_t own_psp = 0x1000;
  constexpr std::uint16_t command_processor = 0x0800;
  constexpr std::uint16_t block = 0x3000;
  vm.dos.psp_segment = own_psp;
  std::string strings;
  for (const std::string& variable : environment) strings += variable + '\0';
  strings += '\0';
  test::DosMemoryImage(vm.dos.memory)
      .psp(own_psp, command_processor)
      .psp(command_processor, command_processor, block)
      .mcb(block, 512 / 16)
      .bytes(block, strings);
}

}  // namespace

const std::vector<Picture>& pictures() {
  static const std::vector<Picture> all = {
      {"path-menu.svg", "",
       [](VirtualMachine& vm) {
         vm.press({key::Down, key::Down});
       }},
      {"menu-editor.svg", "/E",
       [](VirtualMachine& vm) {
         vm.press({key::Down, key::Down, key::End});
       }},
      {"quick-edit.svg", "/Q", nullptr},
      {"help.svg", "",
       [](VirtualMachine& vm) {
         vm.press({key::Down, key::F1});
       }},
      {"size-report.svg", "/SIZE", nullptr},
      {"information-page.svg", "/INFO", [](VirtualMachine& vm) { vm.press(key::PgUp); }},
  };
  return all;
}

void draw_picture(VirtualMachine& vm, const Picture& picture, const std::string& help_file) {
  vm.dos.environment = environment;
  vm.write_drive_file("PATH.CFG", menu_store());
  vm.write_current_file("PATH.HLP", help_file);
  place_memory(vm);
  if (picture.script) picture.script(vm);
  const std::vector<std::string> words = {picture.argument};
  vm.run([&](Machine& m) { run_trelvane(m, words); });
}

}  // namespace tl
