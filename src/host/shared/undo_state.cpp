#include "host/shared/undo_state.h"

#include <algorithm>
#include <unordered_set>

#include "host/shared/command_processor.h"

namespace tl {

namespace {

constexpr std::string_view state_mark = "tlu2";
// The form before, each PATH in full: still read, for a shell that was
// running when tl was upgraded.
constexpr std::string_view full_state_mark = "tlu1";
constexpr char hex_digits[] = "0123456789ABCDEF";
// Counts of entries past this are not of any PATH the line could hold.
constexpr std::size_t longest_count = 9;

// What a folder's name is usually made of goes as it is; the rest, every
// character that a shell, a `read` or a terminal might make something of
// among it, goes as %XX, so that the line is inert wherever a wrapper keeps
// it.
bool goes_as_it_is(unsigned char c) {
  constexpr std::string_view also = "/._-+,:=@~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         also.find(static_cast<char>(c)) != std::string_view::npos;
}

void escape_into(std::string& line, std::string_view text) {
  for (const char c : text) {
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

std::optional<std::string> unescaped(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '%') {
      const int high = at + 2 < text.size() ? hex_value(text[at + 1]) : -1;
      const int low = high >= 0 ? hex_value(text[at + 2]) : -1;
      if (low < 0) return std::nullopt;
      bytes += static_cast<char>(high * 16 + low);
      at += 2;
    } else if (goes_as_it_is(static_cast<unsigned char>(c))) {
      bytes += c;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// The words of the line after its mark, each after one blank; none when
// the line is not of that form.
std::optional<std::vector<std::string_view>> words_after(std::string_view line, std::string_view mark) {
  if (line.substr(0, mark.size()) != mark) return std::nullopt;
  std::string_view rest = line.substr(mark.size());
  std::vector<std::string_view> words;
  while (!rest.empty()) {
    if (rest.front() != ' ') return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (end == 0) return std::nullopt;
    words.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return words;
}

// A PATH written in full: "=" and its bytes, or "-" when it is unset.
std::string full_word(const ShellPath& path) {
  if (!path) return "-";
  std::string word = "=";
  escape_into(word, *path);
  return word;
}

std::optional<ShellPath> from_full_word(std::string_view word) {
  if (word == "-") return ShellPath();
  if (word.empty() || word.front() != '=') return std::nullopt;
  std::optional<std::string> text = unescaped(word.substr(1));
  if (!text) return std::nullopt;
  return ShellPath(std::move(*text));
}

// The text split at each separator, empty entries kept: "" is one empty
// entry and "/a:" two, so that joining them again gives back every byte.
std::vector<std::string_view> entries_kept(std::string_view text, char separator) {
  std::vector<std::string_view> entries;
  for (;;) {
    const std::size_t end = text.find(separator);
    entries.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return entries;
    text.remove_prefix(end + 1);
  }
}

// One PATH of the chain from the one before it: "." when it is the same,
// else "H,T" (it keeps the first H and the last T entries of that one),
// then, when entries stand between them, "=" and those entries; or the PATH
// in full where that is shorter.
std::string link_word(const ShellPath& from, const ShellPath& to, char separator) {
  if (!to) return "-";
  if (from == to) return ".";
  std::string full = full_word(to);
  if (!from) return full;
  const std::vector<std::string_view> old_entries = entries_kept(*from, separator);
  const std::vector<std::string_view> new_entries = entries_kept(*to, separator);
  const std::size_t shorter = std::min(old_entries.size(), new_entries.size());
  std::size_t head = 0;
  while (head < shorter && old_entries[head] == new_entries[head]) ++head;
  std::size_t tail = 0;
  while (head + tail < shorter &&
         old_entries[old_entries.size() - 1 - tail] == new_entries[new_entries.size() - 1 - tail])
    ++tail;
  std::string word = std::to_string(head) + ',' + std::to_string(tail);
  if (head + tail < new_entries.size()) {
    word += '=';
    for (std::size_t at = head; at < new_entries.size() - tail; ++at) {
      if (at > head) escape_into(word, std::string_view(&separator, 1));
      escape_into(word, new_entries[at]);
    }
  }
  return word.size() < full.size() ? word : full;
}

std::optional<std::size_t> count_of(std::string_view digits) {
  if (digits.empty() || digits.size() > longest_count) return std::nullopt;
  std::size_t count = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  return count;
}

std::optional<ShellPath> from_link_word(const ShellPath& from, std::string_view word, char separator) {
  if (word == ".") return from;
  if (word == "-" || word.front() == '=') return from_full_word(word);
  if (!from) return std::nullopt;
  const std::size_t comma = word.find(',');
  const std::size_t equals = std::min(word.find('='), word.size());
  if (comma == std::string_view::npos || comma > equals) return std::nullopt;
  const std::optional<std::size_t> head = count_of(word.substr(0, comma));
  const std::optional<std::size_t> tail = count_of(word.substr(comma + 1, equals - comma - 1));
  const std::vector<std::string_view> old_entries = entries_kept(*from, separator);
  if (!head || !tail || *head + *tail > old_entries.size()) return std::nullopt;
  std::optional<std::string> between;
  if (equals < word.size()) {
    between = unescaped(word.substr(equals + 1));
    if (!between) return std::nullopt;
  }
  // No entry at all is no PATH: the empty one is one empty entry.
  if (*head + *tail == 0 && !between) return std::nullopt;
  std::vector<std::string_view> parts(old_entries.begin(), old_entries.begin() + static_cast<std::ptrdiff_t>(*head));
  if (between) parts.push_back(*between);
  parts.insert(parts.end(), old_entries.end() - static_cast<std::ptrdiff_t>(*tail), old_entries.end());
  std::string path;
  for (std::size_t at = 0; at < parts.size(); ++at) {
    if (at > 0) path += separator;
    path += parts[at];
  }
  return ShellPath(std::move(path));
}

// The line with entries split at `separator`: the mark, the separator, the
// newest PATH set in full, and then each PATH of the chain (the newest
// step's PATH before, the PATH the step before it set, its PATH before, and
// so on to the oldest) told from the one before it in the chain, a PATH
// set as "~" when the step after it set the same (a PATH put back by hand
// between two changes to the same one); after a
// refused undo, "?" and the PATH asked about, told from the newest PATH set.
std::string encode_with(const UndoState& state, char separator) {
  std::string line(state_mark);
  line += ' ';
  escape_into(line, std::string_view(&separator, 1));
  ShellPath last;
  for (auto step = state.steps.rbegin(); step != state.steps.rend(); ++step) {
    line += ' ';
    if (step == state.steps.rbegin())
      line += full_word(step->set);
    else if (step->set == std::prev(step)->set && last != step->set)
      line += '~';
    else
      line += link_word(last, step->set, separator);
    line += ' ';
    line += link_word(step->set, step->before, separator);
    last = step->before;
  }
  if (state.asked) {
    line += " ? ";
    line += state.steps.empty() ? full_word(*state.asked) : link_word(state.steps.back().set, *state.asked, separator);
  }
  return line;
}

UndoState decode_full_state(const std::vector<std::string_view>& words) {
  UndoState state;
  for (std::size_t at = 0; at < words.size(); at += 2) {
    if (words[at] == "?") {
      if (at + 2 != words.size()) return {};
      std::optional<ShellPath> asked = from_full_word(words[at + 1]);
      if (!asked) return {};
      state.asked = std::move(*asked);
      break;
    }
    if (at + 1 >= words.size()) return {};
    std::optional<ShellPath> before = from_full_word(words[at]);
    std::optional<ShellPath> set = from_full_word(words[at + 1]);
    if (!before || !set || !*set) return {};
    state.steps.push_back(UndoStep{std::move(*before), std::move(**set)});
  }
  return state;
}

// What an undo would lose of a PATH changed since tl set it: its entries
// that neither the PATH set nor the one to come back hold, in their order.
std::vector<std::string_view> entries_of(std::string_view rest, char separator) {
  std::vector<std::string_view> entries;
  for (const std::string_view entry : entries_kept(rest, separator))
    if (!entry.empty()) entries.push_back(entry);
  return entries;
}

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

// The line does not know the host: it splits at ':' or at ';', whichever
// tells the chain in fewer bytes, and says which.
std::string encode_undo_state(const UndoState& state) {
  std::string posix = encode_with(state, ':');
  std::string windows = encode_with(state, ';');
  return windows.size() < posix.size() ? windows : posix;
}

UndoState decode_undo_state(std::string_view line) {
  if (const auto words = words_after(line, full_state_mark)) return decode_full_state(*words);
  const auto words = words_after(line, state_mark);
  if (!words || words->empty()) return {};
  const std::optional<std::string> separator = unescaped(words->front());
  if (!separator || separator->size() != 1) return {};
  std::size_t at = 1;
  std::size_t chain_end = words->size();
  if (words->size() >= 2 && (*words)[words->size() - 2] == "?") chain_end -= 2;
  if ((chain_end - at) % 2 != 0) return {};
  UndoState state;
  ShellPath last;
  std::optional<ShellPath> newest_set;
  for (; at < chain_end; at += 2) {
    std::optional<ShellPath> set;
    if (at == 1)
      set = from_full_word((*words)[at]);
    else if ((*words)[at] == "~")
      set = ShellPath(state.steps.back().set);
    else
      set = from_link_word(last, (*words)[at], separator->front());
    if (!set || !*set) return {};
    std::optional<ShellPath> before = from_link_word(*set, (*words)[at + 1], separator->front());
    if (!before) return {};
    if (at == 1) newest_set = *set;
    last = *before;
    state.steps.push_back(UndoStep{std::move(*before), std::move(**set)});
  }
  std::reverse(state.steps.begin(), state.steps.end());
  if (chain_end < words->size()) {
    const std::string_view word = words->back();
    std::optional<ShellPath> asked = newest_set ? from_link_word(*newest_set, word, separator->front())
                                                : from_full_word(word);
    if (!asked) return {};
    state.asked = std::move(*asked);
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
