// tl-screenshot: draws the program's screens on the virtual machine, over a
// fixed PATH.CFG, environment and memory image, and writes each as an SVG
// picture; with --check it compares them with the pictures in a folder
// instead, so that the committed pictures never go stale.
//
//   tl-screenshot [--check] HELP_FILE FOLDER

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/dos_memory_image.h"
#include "driver/dispatch.h"
#include "host/virtual/machine.h"
#include "svg_screen.h"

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
    "HOME=/home/ada",
    "LANG=C.UTF-8",
    "PATH=/home/ada/bin;/usr/local/bin;/usr/bin;/bin",
    "SHELL=/bin/bash",
    "TERM=xterm-256color",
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

struct Picture {
  const char* file;
  const char* argument;
  std::function<void(VirtualMachine&)> script;
};

const std::vector<Picture>& pictures() {
  static const std::vector<Picture> all = {
      {"path-menu.svg", "", [](VirtualMachine& vm) { vm.press({key::Down, key::Down}); }},
      {"menu-editor.svg", "/E", [](VirtualMachine& vm) { vm.press({key::Down, key::Down, key::End}); }},
      {"quick-edit.svg", "/Q", nullptr},
      {"help.svg", "", [](VirtualMachine& vm) { vm.press({key::Down, key::F1}); }},
      {"size-report.svg", "/SIZE", nullptr},
      {"information-page.svg", "/INFO", [](VirtualMachine& vm) { vm.press(key::PgUp); }},
  };
  return all;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string draw(const Picture& picture, const std::string& help_file) {
  VirtualMachine vm;
  vm.dos.environment = environment;
  vm.write_drive_file("PATH.CFG", menu_store());
  vm.write_current_file("PATH.HLP", help_file);
  place_memory(vm);
  if (picture.script) picture.script(vm);
  const std::vector<std::string> words = {picture.argument};
  vm.run([&](Machine& m) { run_trelvane(m, words); });
  // A screen still waiting for a key shows its cursor; after a run that
  // ended, the cursor is the shell's.
  return screen_svg(vm.screen, vm.script_ran_out);
}

int usage() {
  std::fputs("usage: tl-screenshot [--check] HELP_FILE FOLDER\n", stderr);
  return 2;
}

}  // namespace
}  // namespace tl

int main(int argc, char** argv) {
  std::vector<std::string_view> words(argv + 1, argv + argc);
  const bool check = !words.empty() && words.front() == "--check";
  if (check) words.erase(words.begin());
  if (words.size() != 2) return tl::usage();
  const std::filesystem::path folder(words[1]);
  const std::optional<std::string> help_file = tl::read_file(std::filesystem::path(words[0]));
  if (!help_file) {
    std::fprintf(stderr, "tl-screenshot: cannot read the help file %s\n", argv[argc - 2]);
    return 2;
  }
  int stale = 0;
  for (const tl::Picture& picture : tl::pictures()) {
    const std::string svg = tl::draw(picture, *help_file);
    const std::filesystem::path path = folder / picture.file;
    if (check) {
      if (tl::read_file(path) != svg) {
        std::fprintf(stderr, "tl-screenshot: %s is not what the program draws now; make the pictures again with "
                             "cmake --build BUILD --target screens\n",
                     path.string().c_str());
        ++stale;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    if (!out.flush()) {
      std::fprintf(stderr, "tl-screenshot: cannot write %s\n", path.string().c_str());
      return 2;
    }
  }
  return stale == 0 ? 0 : 1;
}
