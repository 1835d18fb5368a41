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

#include "pictures.h"
#include "svg_screen.h"

namespace tl {
namespace {

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string draw(const Picture& picture, const std::string& help_file) {
  VirtualMachine vm;
  draw_picture(vm, picture, help_file);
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
        std::fprintf(stderr,
                     "tl-screenshot: %s is not what the program draws now; make the pictures again with "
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
