#pragma once
// The real-mode address space of a DOS machine: 1 MiB and the 64 KiB less 16
// bytes that segment:offset arithmetic reaches above it.

#include <cstdint>
#include <vector>

namespace tl {

class RealModeMemory {
 public:
  static constexpr std::uint32_t size = 0x10FFF0;

  RealModeMemory() : bytes_(size, 0) {}

  static constexpr std::uint32_t address(std::uint16_t segment, std::uint16_t offset) {
    return static_cast<std::uint32_t>(segment) * 16 + offset;
  }

  std::uint8_t byte(std::uint32_t address) const { return address < size ? bytes_[address] : 0; }
  // The little-endian word at segment:offset; both bytes lie within the space.
  std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) const {
    const std::uint32_t at = address(segment, offset);
    return static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
  }

  void poke_byte(std::uint32_t address, std::uint8_t value) {
    if (address < size) bytes_[address] = value;
  }
  void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    const std::uint32_t at = address(segment, offset);
    poke_byte(at, static_cast<std::uint8_t>(value & 0xFF));
    poke_byte(at + 1, static_cast<std::uint8_t>(value >> 8));
  }

  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tl
