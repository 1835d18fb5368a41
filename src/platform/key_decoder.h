#pragma once
// The bytes a terminal sends, decoded into BIOS key codes and mouse reports.
// Every form xterm and tmux send for the keys the screens use is known; an
// unknown sequence is dropped whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_types.h"

namespace tl {

struct TerminalInput {
  enum class Kind { Key, Pointer, Release } kind = Kind::Key;
  KeyCode key = 0;
  int row = 0;     // Pointer and Release: the pointer's cell, 0-based
  int column = 0;
  int button = 0;  // Release: 0 left, 1 right
};

class KeyDecoder {
 public:
  void feed(std::string_view bytes) { pending_.append(bytes); }
  // The next input the bytes so far hold. `idle` says that no further byte
  // came within the wait, so that a lone Esc is the Esc key and a sequence
  // cut short is dropped.
  std::optional<TerminalInput> next(bool idle);
  // Bytes wait that may still become a key once more arrive.
  bool incomplete() const { return !pending_.empty(); }
  void clear() { pending_.clear(); }

 private:
  enum class Parse { Incomplete, Done };
  Parse parse_escape(std::size_t& consumed, std::optional<TerminalInput>& input) const;
  std::string pending_;
};

}  // namespace tl
