#include "host/shared/undo_state.h"

#include <unordered_set>

#include "host/shared/command_processor.h"

namespace tl {

namespace {

constexpr std::string_view state_mark = "tlu1";
constexpr char hex_digits[] = "0123456789ABCDEF";

// What a folder's name is usually made of goes as it is; the rest, every
// character that a shell, a `read` or a terminal might make something of
// among it, goes as %XX, so that the line is inert wherever a wrapper keeps
// it.
bool goes_as_it_is(unsigned char c) {
  constexpr std::string_view also = "/._-+,:=@~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         also.find(static_cast<char>(c)) != std::string_view::npos;
}

void encode_path(std::string& line, const ShellPath& path) {
  line += ' ';
  if (!path) {
    line += '-';
    return;
  }
  line += '=';
  for (const char c : *path) {
    const auto byte = static_cast<unsigned char>(c);
    if (goes_as_it_is(byte)) {
      line += c;
    } else {
      line += '%';
      line += hex_digits[byte >> 4];
      line += hex_digits[byte & 0x0F];
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One PATH of the line, from `at` (its blank before) on; false when the line
// is not of the state's form there.
bool decode_path(std::string_view line, std::size_t& at, ShellPath& path) {
  if (at + 1 >= line.size() || line[at] != ' ') return false;
  const char kind = line[at + 1];
  at += 2;
  const std::size_t end = std::min(line.find(' ', at), line.size());
  if (kind == '-') {
    path.reset();
    return end == at;
  }
  if (kind != '=') return false;
  std::string text;
  for (; at < end; ++at) {
    const char c = line[at];
    if (c == '%') {
      const int high = at + 2 < end ? hex_value(line[at + 1]) : -1;
      const int low = high >= 0 ? hex_value(line[at + 2]) : -1;
      if (low < 0) return false;
      text += static_cast<char>(high * 16 + low);
      at += 2;
    } else if (goes_as_it_is(static_cast<unsigned char>(c))) {
      text += c;
    } else {
      return false;
    }
  }
  path = std::move(text);
  return true;
}

std::vector<std::string_view> entries_of(std::string_view rest, char separator) {
  std::vector<std::string_view> entries;
  for (;;) {
    const std::size_t end = rest.find(separator);
    if (!rest.substr(0, end).empty()) entries.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) return entries;
    rest.remove_prefix(end + 1);
  }
}

// What an undo would lose of a PATH changed since tl set it: its entries
// that neither the PATH set nor the one to come back hold, in their order.
std::string lost_entries(const ShellPath& now, const UndoStep& step, char separator) {
  std::unordered_set<std::string_view> known;
  for (const std::string_view entry : entries_of(step.set, separator)) known.insert(entry);
  if (step.before)
    for (const std::string_view entry : entries_of(*step.before, separator)) known.insert(entry);
  std::string named;
  std::unordered_set<std::string_view> said;
  const std::string now_text = now.value_or(std::string());
  for (const std::string_view entry : entries_of(now_text, separator)) {
    if (known.contains(entry) || !said.insert(entry).second) continue;
    if (!named.empty()) named += ' ';
    named += quoted_for_message(entry);
  }
  return named.empty() ? "the entries removed or moved since" : named;
}

}  // namespace

std::string encode_undo_state(const UndoState& state) {
  std::string line(state_mark);
  for (const UndoStep& step : state.steps) {
    encode_path(line, step.before);
    encode_path(line, step.set);
  }
  if (state.asked) {
    line += " ?";
    encode_path(line, *state.asked);
  }
  return line;
}

UndoState decode_undo_state(std::string_view line) {
  UndoState state;
  if (line.substr(0, state_mark.size()) != state_mark) return state;
  std::size_t at = state_mark.size();
  while (at < line.size()) {
    if (line.substr(at, 2) == " ?") {
      at += 2;
      ShellPath asked;
      if (!decode_path(line, at, asked) || at != line.size()) return {};
      state.asked = std::move(asked);
      break;
    }
    UndoStep step;
    ShellPath set;
    if (!decode_path(line, at, step.before) || !decode_path(line, at, set) || !set) return {};
    step.set = std::move(*set);
    state.steps.push_back(std::move(step));
  }
  return state;
}

void push_undo_step(UndoState& state, UndoStep step) {
  state.asked.reset();
  state.steps.push_back(std::move(step));
  if (state.steps.size() > undo_depth) state.steps.erase(state.steps.begin(), state.steps.end() - undo_depth);
  while (!state.steps.empty() && encode_undo_state(state).size() > longest_undo_state)
    state.steps.erase(state.steps.begin());
}

UndoOutcome undo_one_step(const UndoState& state, const ShellPath& current, char separator) {
  UndoOutcome outcome;
  outcome.state = state;
  outcome.state.asked.reset();
  if (state.steps.empty()) {
    outcome.exit_code = 1;
    outcome.message = "tl: nothing to undo";
    return outcome;
  }
  const UndoStep& step = state.steps.back();
  const bool as_set = current && *current == step.set;
  const bool asked_again = state.asked && *state.asked == current;
  if (!as_set && !asked_again) {
    outcome.exit_code = 1;
    outcome.message = "tl: PATH not restored: it was changed after tl set it, and undo would lose " +
                      lost_entries(current, step, separator) + "; tl --undo again restores it all the same";
    outcome.state.asked = current;
    return outcome;
  }
  const UndoStep taken = step;
  outcome.state.steps.pop_back();
  // The wrapper sets a PATH that is not empty, or none.
  if (!taken.before || taken.before->empty()) {
    outcome.exit_code = 1;
    outcome.message =
        "tl: PATH not restored: it was empty before, and the wrapper sets no empty PATH; "
        "the step is dropped";
    return outcome;
  }
  if (taken.before->find('\n') != std::string::npos) {
    outcome.exit_code = 1;
    outcome.message =
        "tl: PATH not restored: the PATH from before holds a line end, which the wrapper cannot be "
        "handed; the step is dropped";
    return outcome;
  }
  outcome.path = taken.before;
  outcome.message = "tl: PATH restored: " + quoted_for_message(*taken.before);
  return outcome;
}

}  // namespace tl
