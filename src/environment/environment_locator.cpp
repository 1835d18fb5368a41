#include "environment/environment_locator.h"

#include <algorithm>
#include <vector>

namespace tl {

namespace {

constexpr std::uint16_t psp_parent_offset = 0x16;       // segment of the parent's PSP
constexpr std::uint16_t psp_environment_offset = 0x2C;  // segment of the environment, 0 = none
constexpr std::uint16_t mcb_size_offset = 3;            // paragraphs, the MCB itself not counted

// A byte count in 16 bits holds at most 4095 whole paragraphs. DOS keeps an
// environment to 2048; a larger count is no environment, and it is reported
// as the most that fits rather than wrapped round to a few bytes.
constexpr std::uint16_t largest_countable_paragraphs = 0x0FFF;

// DOS 3.20 to 3.29 keep the active environment in the block right behind
// the command processor, whatever its pointer says.
bool environment_follows_processor(DosVersion version) {
  return version.major == 3 && version.minor >= 20 && version.minor <= 29;
}

}  // namespace

std::uint16_t find_root_command_processor(DosServices& dos) {
  // Each PSP is walked once. A chain that comes back to one already walked
  // (two or more PSPs naming each other, none its own parent) ends at the
  // PSP whose parent word leads back, as though it named itself. The
  // program's own PSP counts as walked, so it never becomes the root that
  // way; the walk ends after at most 65536 steps.
  std::vector<bool> walked(0x10000, false);
  const std::uint16_t own = dos.own_psp_segment();
  walked[own] = true;

  std::uint16_t p = dos.peek_word(own, psp_parent_offset);
  for (;;) {
    const std::uint16_t q = dos.peek_word(p, psp_parent_offset);
    if (q == 0 || q == p) return p;
    walked[p] = true;
    if (walked[q]) return p;
    p = q;
  }
}

int locate_environment(DosServices& dos, EnvironmentInfo& info) {
  const std::uint16_t r = find_root_command_processor(dos);
  std::uint16_t e = dos.peek_word(r, psp_environment_offset);
  if (e == 0 || environment_follows_processor(dos.dos_version())) {
    // The processor's own block ends where the next MCB stands; the block
    // behind that MCB begins one paragraph further.
    const std::uint16_t processor_paragraphs = dos.peek_word(static_cast<std::uint16_t>(r - 1), mcb_size_offset);
    e = static_cast<std::uint16_t>(r + processor_paragraphs + 1);
  }
  const std::uint16_t paragraphs =
      std::min(dos.peek_word(static_cast<std::uint16_t>(e - 1), mcb_size_offset), largest_countable_paragraphs);
  info.size = static_cast<std::uint16_t>(paragraphs << 4);
  info.used = count_used_bytes(dos, info.size, e);
  info.segment = e;
  return 0;
}

std::uint16_t count_used_bytes(DosServices& dos, std::uint16_t size, std::uint16_t segment) {
  // A block of fewer than 3 bytes holds no word to read before its last
  // byte (and size - 3 would wrap round to a scan of 64 KiB): nothing is
  // found, which gives `size`.
  if (size < 3) return size;
  // The words overlap: the position moves one byte at a time, so a pair of
  // zero bytes is found at any alignment. The last word read covers the
  // bytes at size - 3 and size - 2.
  for (unsigned i = 0; i <= size - 3u; ++i)
    if (dos.peek_word(segment, static_cast<std::uint16_t>(i)) == 0) return static_cast<std::uint16_t>(i + 2);
  return size;
}

}  // namespace tl
