#pragma once
// The usage screen: the program's name in large letters in a colour chosen
// at random, the version line and the list of commands. Beside it, the list
// a host's user asks for with --help: every command, the host's own among
// them, as plain text for standard output.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/machine.h"
#include "driver/host_arguments.h"

namespace tl {

// The C library's generator: a 32-bit state, seeded with 16 bits, each draw
// giving bits 16-30 of the next state.
class UsageRandom {
 public:
  explicit UsageRandom(std::uint16_t seed) : state_(seed) {}
  int draw() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

// The colour a draw gives: (r x 16) / 32767, truncated; 32767 gives 16.
constexpr int usage_colour(int draw) { return (draw * 16) / 32767; }

extern const std::array<std::string_view, 7> usage_banner;
extern const std::string_view usage_version_line;
extern const std::array<std::string_view, 11> usage_lines;

// Ends the run with exit code 1.
[[noreturn]] void show_usage(Machine& machine);

// The list of commands for --help, worded for a host whose paths are
// separated by `separator`: plain text, one screen of it.
std::string host_help_text(DirectorySeparator separator);

}  // namespace tl
