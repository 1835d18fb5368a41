// libFuzzer target: arbitrary bytes from a terminal through the key
// decoder, fed in pieces whose sizes the input chooses, with the input going
// quiet between some of them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/posix/terminal_key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tl::KeyDecoder decoder;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t piece = std::min<std::size_t>(control & 0x1F, size - at);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), piece));
    at += piece;
    const bool idle = (control & 0x80) != 0;
    int decoded = 0;
    while (auto input = decoder.next(idle)) {
      // A mouse report always names a cell the terminal can have.
      if (input->kind != tl::TerminalInput::Kind::Key && (input->row < 0 || input->column < 0)) std::abort();
      if (++decoded > 4096) std::abort();  // more inputs than bytes: the decoder loops
    }
    if (idle && decoder.incomplete()) std::abort();  // the quiet resolves every sequence
  }
  return 0;
}
