// tl-helpc: compiles the help source into the help file for a host (the
// name of its folder: posix, windows), whose words @if blocks put in.
//   tl-helpc --host HOST SOURCE OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "help_compiler.h"

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "--host") {
    std::cerr << "usage: tl-helpc --host HOST SOURCE OUTPUT\n";
    return 2;
  }
  const std::string host = argv[2];
  const char* const source_name = argv[3];
  const char* const output_name = argv[4];
  std::ifstream input(source_name, std::ios::binary);
  if (!input) {
    std::cerr << "tl-helpc: cannot read " << source_name << "\n";
    return 2;
  }
  const std::string source((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  const tl::HelpCompilation result = tl::compile_help_source(source, host);
  for (const std::string& error : result.errors) std::cerr << source_name << ": " << error << "\n";
  if (!result.errors.empty()) return 1;

  const std::string temporary = std::string(output_name) + ".tmp";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output << result.bytes;
    if (!output.flush()) {
      std::cerr << "tl-helpc: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return 2;
    }
  }
  if (std::rename(temporary.c_str(), output_name) != 0) {
    std::cerr << "tl-helpc: cannot write " << output_name << "\n";
    std::remove(temporary.c_str());
    return 2;
  }
  return 0;
}
