// tl-helpc: compiles the help source into the help file.
//   tl-helpc SOURCE OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "help_compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tl-helpc SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::cerr << "tl-helpc: cannot read " << argv[1] << "\n";
    return 2;
  }
  const std::string source((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  const tl::HelpCompilation result = tl::compile_help_source(source);
  for (const std::string& error : result.errors) std::cerr << argv[1] << ": " << error << "\n";
  if (!result.errors.empty()) return 1;

  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output << result.bytes;
    if (!output.flush()) {
      std::cerr << "tl-helpc: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return 2;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << "tl-helpc: cannot write " << argv[2] << "\n";
    std::remove(temporary.c_str());
    return 2;
  }
  return 0;
}
