#pragma once
// The program's name and version, as its screens and --version show them.
// The version is written once, in the project() line, which gives it to
// every layer of src/ as TRELVANE_VERSION.

#include <string_view>

#ifndef TRELVANE_VERSION
#error "TRELVANE_VERSION is defined for the program's layers by src/CMakeLists.txt"
#endif

namespace tl {

inline constexpr std::string_view program_name = "Trelvane";
inline constexpr std::string_view program_version = TRELVANE_VERSION;
// "Trelvane" and the version.
inline constexpr std::string_view program_title = "Trelvane " TRELVANE_VERSION;
static_assert(program_title.substr(0, program_name.size()) == program_name &&
              program_title.substr(program_name.size() + 1) == program_version);

}  // namespace tl
