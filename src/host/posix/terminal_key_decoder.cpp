#include "host/posix/terminal_key_decoder.h"

#include <vector>

#include "host/shared/code_page_437.h"
#include "host/shared/keystroke.h"

namespace tl {

namespace {

// A sequence that runs on longer than this is no key: what came of it is
// dropped.
constexpr std::size_t longest_sequence = 256;

// The modifiers of a sequence (xterm's code less 1) are the BIOS's shift
// keys: 1 Shift, 2 Alt, 4 Ctrl.
KeyCode key_of(std::uint8_t scan_code, int modifiers) { return extended_key_code(scan_code, modifiers); }
KeyCode function_key(int n, int modifiers) { return extended_key_code(function_key_scan(n), modifiers); }

TerminalInput key_input(KeyCode key) { return TerminalInput{TerminalInput::Kind::Key, key, 0, 0, 0}; }

std::vector<int> numbers(std::string_view params) {
  std::vector<int> result;
  int value = 0;
  bool any = false;
  for (const char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 100000) value = 100000;
      any = true;
    } else if (c == ';' || c == ':') {
      result.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  result.push_back(any ? value : 0);
  return result;
}

// The keys of a control byte or a plain character.
std::optional<KeyCode> byte_key(std::uint8_t byte) {
  switch (byte) {
    case 0x0D: return key::Enter;
    case 0x0A: return key::CtrlEnter;
    case 0x09: return key::Tab;
    case 0x08: return key::CtrlBackspace;
    case 0x7F: return key::Backspace;
    case 0x00: return key::CtrlTwo;
    case 0x1C: return key::CtrlBackslash;
    case 0x1D: return key::CtrlRightBracket;
    case 0x1E: return key::CtrlSix;
    case 0x1F: return key::CtrlMinus;
    default: break;
  }
  if (byte >= 0x01 && byte <= 0x1A)
    return make_key(key_scan(key_for_character(static_cast<std::uint8_t>('A' + byte - 1))), byte);
  if (byte >= 0x20 && byte <= 0x7E) return key_for_character(byte);
  return std::nullopt;
}

// A letter-final sequence: CSI A or SS3 A and their ";5" forms.
std::optional<KeyCode> letter_key(char final, int modifiers) {
  switch (final) {
    case 'A': return key_of(scan::Up, modifiers);
    case 'B': return key_of(scan::Down, modifiers);
    case 'C': return key_of(scan::Right, modifiers);
    case 'D': return key_of(scan::Left, modifiers);
    case 'H': return key_of(scan::Home, modifiers);
    case 'F': return key_of(scan::End, modifiers);
    case 'P': return function_key(1, modifiers);
    case 'Q': return function_key(2, modifiers);
    case 'R': return function_key(3, modifiers);
    case 'S': return function_key(4, modifiers);
    case 'Z': return key::ShiftTab;
    case 'M': return key::Enter;  // keypad Enter in application mode
    default: return std::nullopt;
  }
}

// "CSI n ~" forms.
std::optional<KeyCode> tilde_key(int code, int modifiers) {
  switch (code) {
    case 1:
    case 7: return key_of(scan::Home, modifiers);
    case 2: return key_of(scan::Ins, modifiers);
    case 3: return key_of(scan::Del, modifiers);
    case 4:
    case 8: return key_of(scan::End, modifiers);
    case 5: return key_of(scan::PgUp, modifiers);
    case 6: return key_of(scan::PgDn, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(code - 10, modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(code - 11, modifiers);
    case 23:
    case 24: return function_key(code - 12, modifiers);
    default: return std::nullopt;
  }
}

std::optional<TerminalInput> mouse_report(std::string_view params, char final) {
  const std::vector<int> values = numbers(params.substr(1));
  if (values.size() != 3 || values[1] < 1 || values[2] < 1) return std::nullopt;
  const int code = values[0];
  if (code & 64) return std::nullopt;  // wheel
  TerminalInput input;
  input.row = values[2] - 1;
  input.column = values[1] - 1;
  const int button = code & 3;
  if (final == 'm' && !(code & 32)) {
    if (button == 1) return std::nullopt;  // middle button
    input.kind = TerminalInput::Kind::Release;
    input.button = button == 0 ? 0 : 1;
    return input;
  }
  input.kind = TerminalInput::Kind::Pointer;
  return input;
}

std::optional<TerminalInput> control_sequence(std::string_view params, char final) {
  if (!params.empty() && params[0] == '<') {
    if (final == 'M' || final == 'm') return mouse_report(params, final);
    return std::nullopt;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;  // private forms
  const std::vector<int> values = numbers(params);
  const int modifiers = values.size() >= 2 && values[1] >= 1 ? values[1] - 1 : 0;
  std::optional<KeyCode> key;
  if (final == '~')
    key = tilde_key(values[0], modifiers);
  else if (final != 'M')
    key = letter_key(final, modifiers);
  if (!key) return std::nullopt;
  return key_input(*key);
}

std::size_t utf8_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The glyph of the UTF-8 sequence of `length` bytes that `bytes` begins
// with; none when one of its continuation bytes is wrong.
std::optional<char32_t> utf8_glyph(std::string_view bytes, std::size_t length) {
  char32_t glyph = static_cast<std::uint8_t>(bytes[0]) & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    glyph = (glyph << 6) | (byte & 0x3F);
  }
  return glyph;
}

// The input of a whole control sequence ("[") or SS3 sequence ("O"): its
// parameters and its final byte.
std::optional<TerminalInput> sequence_input(char kind, std::string_view params, char final) {
  if (kind == '[') return control_sequence(params, final);
  const std::vector<int> values = numbers(params);
  const int modifiers = values.size() >= 2 && values[1] >= 1 ? values[1] - 1 : (values[0] > 1 ? values[0] - 1 : 0);
  if (auto key = letter_key(final, modifiers)) return key_input(*key);
  return std::nullopt;
}

}  // namespace

int escape_delay_ms(const char* escdelay) {
  if (!escdelay || !*escdelay) return default_escape_delay_ms;
  int value = 0;
  for (const char* c = escdelay; *c; ++c) {
    if (*c < '0' || *c > '9') return default_escape_delay_ms;
    value = value * 10 + (*c - '0');
    if (value > longest_escape_delay_ms) value = longest_escape_delay_ms;
  }
  return value;
}

KeyDecoder::Parse KeyDecoder::parse_escape(std::size_t& consumed, std::optional<TerminalInput>& input) const {
  const std::string_view p = pending_;
  if (p.size() < 2) return Parse::Incomplete;
  const char kind = p[1];
  if (kind != '[' && kind != 'O') {
    // Esc followed by anything else is the Esc key; what follows is a key
    // of its own.
    consumed = 1;
    input = key_input(key::Esc);
    return Parse::Done;
  }
  // Two of a fixed length: the Linux console's F1-F5 (one more byte), and
  // an X10 mouse report (three more), which is dropped.
  if (kind == '[' && p.size() >= 3 && (p[2] == '[' || p[2] == 'M')) {
    const std::size_t length = p[2] == '[' ? 4 : 6;
    if (p.size() < length) return Parse::Incomplete;
    consumed = length;
    if (p[2] == '[' && p[3] >= 'A' && p[3] <= 'E') input = key_input(function_key(p[3] - 'A' + 1, 0));
    return Parse::Done;
  }
  std::size_t i = 2;
  while (i < p.size()) {
    const auto byte = static_cast<std::uint8_t>(p[i]);
    if (byte >= 0x40 && byte <= 0x7E) {
      consumed = i + 1;
      input = sequence_input(kind, p.substr(2, i - 2), static_cast<char>(byte));
      return Parse::Done;
    }
    if (byte < 0x20 || byte > 0x3F) {  // not a sequence at all: drop what came so far
      consumed = i;
      return Parse::Done;
    }
    ++i;
  }
  if (i >= longest_sequence) {  // runs on without end: drop what came so far
    consumed = i;
    return Parse::Done;
  }
  return Parse::Incomplete;
}

std::optional<TerminalInput> KeyDecoder::next(bool idle) {
  while (!pending_.empty()) {
    const auto lead = static_cast<std::uint8_t>(pending_[0]);
    if (lead == 0x1B) {
      std::size_t consumed = 0;
      std::optional<TerminalInput> input;
      if (parse_escape(consumed, input) == Parse::Incomplete) {
        if (!idle) return std::nullopt;
        // A lone Esc is the Esc key; a sequence cut short is dropped.
        const bool lone = pending_.size() == 1;
        pending_.clear();
        return lone ? std::optional<TerminalInput>(key_input(key::Esc)) : std::nullopt;
      }
      pending_.erase(0, consumed);
      if (input) return input;
      continue;
    }
    if (lead < 0x80) {
      pending_.erase(0, 1);
      if (auto key = byte_key(lead)) return key_input(*key);
      continue;
    }
    const std::size_t length = utf8_length(lead);
    if (length == 0) {
      pending_.erase(0, 1);
      continue;
    }
    if (pending_.size() < length) {
      if (!idle) return std::nullopt;
      pending_.clear();
      return std::nullopt;
    }
    const std::optional<char32_t> glyph = utf8_glyph(pending_, length);
    pending_.erase(0, glyph ? length : 1);
    if (!glyph) continue;
    if (auto byte = cp437_byte(*glyph); byte && *byte >= 0x80) return key_input(make_key(0, *byte));
  }
  return std::nullopt;
}

}  // namespace tl
