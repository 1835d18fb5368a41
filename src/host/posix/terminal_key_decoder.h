#pragma once
// The bytes a terminal sends, decoded into BIOS key codes and mouse reports.
// Every form xterm and tmux send for the keys the screens use is known; an
// unknown sequence is dropped whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dos/keys.h"

namespace tl {

struct TerminalInput {
  enum class Kind { Key, Pointer, Release } kind = Kind::Key;
  KeyCode key = 0;
  int row = 0;  // Pointer and Release: the pointer's cell, 0-based
  int column = 0;
  int button = 0;  // Release: 0 left, 1 right
};

// How long a lone Esc waits for the rest of a key's sequence before it is
// the Esc key, in milliseconds. Locally a sequence arrives in one piece, so
// the wait only holds up Esc itself; over a slow link the pieces of an arrow
// may come further apart, and ESCDELAY, as curses programs read it, sets a
// longer wait.
inline constexpr int default_escape_delay_ms = 100;
inline constexpr int longest_escape_delay_ms = 10000;
// ESCDELAY's value: a whole number of milliseconds up to the longest wait
// (a larger one is taken as the longest); unset, empty or not a number, the
// default.
int escape_delay_ms(const char* escdelay);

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
