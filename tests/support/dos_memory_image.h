#pragma once
// Small DOS memory images for tests: just the PSPs, memory control blocks
// and environment strings that a case needs, placed by hand.

#include <cstdint>
#include <string_view>

#include "host/shared/real_mode_memory.h"

namespace tl::test {

class DosMemoryImage {
 public:
  explicit DosMemoryImage(RealModeMemory& memory) : memory_(memory) {}

  // A PSP at `segment` with its parent and environment words.
  DosMemoryImage& psp(std::uint16_t segment, std::uint16_t parent, std::uint16_t environment = 0) {
    memory_.poke_word(segment, 0x16, parent);
    memory_.poke_word(segment, 0x2C, environment);
    return *this;
  }
  // The MCB in front of the block at `block`: mark, owner left 0, size.
  DosMemoryImage& mcb(std::uint16_t block, std::uint16_t paragraphs) {
    const auto mcb = static_cast<std::uint16_t>(block - 1);
    memory_.poke_byte(RealModeMemory::address(mcb, 0), 'M');
    memory_.poke_word(mcb, 3, paragraphs);
    return *this;
  }
  // Bytes from segment:offset on.
  DosMemoryImage& bytes(std::uint16_t segment, std::string_view text, std::uint16_t offset = 0) {
    std::uint32_t at = RealModeMemory::address(segment, offset);
    for (const char c : text) memory_.poke_byte(at++, static_cast<std::uint8_t>(c));
    return *this;
  }
  // A block of `length` bytes that holds no zero byte.
  DosMemoryImage& filled(std::uint16_t segment, std::uint32_t length, char fill = 'X') {
    const std::uint32_t at = RealModeMemory::address(segment, 0);
    for (std::uint32_t i = 0; i < length; ++i) memory_.poke_byte(at + i, static_cast<std::uint8_t>(fill));
    return *this;
  }

 private:
  RealModeMemory& memory_;
};

}  // namespace tl::test
