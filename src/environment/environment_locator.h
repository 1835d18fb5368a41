#pragma once
// The environment locator: walks from the program's own PSP up the chain of
// parent processes to the root command processor, finds that processor's
// environment block in DOS memory and measures it. It only reads memory,
// and only through peek_word.

#include <cstdint>

#include "dos/dos_services.h"

namespace tl {

struct EnvironmentInfo {
  std::uint16_t segment = 0;  // the block's first byte is at segment:0
  std::uint16_t size = 0;     // bytes: the paragraph count of the block's MCB times 16
  std::uint16_t used = 0;     // bytes up to and including the first pair of zero bytes
};

// Fills `info` from the root command processor's environment block; always 0.
int locate_environment(DosServices& dos, EnvironmentInfo& info);

// The PSP segment of the root command processor: the first PSP up the chain
// from the program's parent that is its own parent or has none.
std::uint16_t find_root_command_processor(DosServices& dos);

// The bytes of the block at segment:0 up to and including its first pair of
// zero bytes, or `size` when its first size - 1 bytes hold no such pair.
std::uint16_t count_used_bytes(DosServices& dos, std::uint16_t size, std::uint16_t segment);

}  // namespace tl
