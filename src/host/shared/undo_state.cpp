#include "host/shared/undo_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "dos/path_check.h"
#include "host/shared/command_processor.h"

namespace tl {

namespace {

constexpr std::string_view state_mark = "tlu2";
// The newest PATH set told from the wrapper's copy of it.
constexpr std::string_view kept_state_mark = "tlu3";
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
constexpr bool goes_as_it_is_by_rule(unsigned char c) {
  constexpr std::string_view also = "/._-+,:=@~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         also.find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr std::array<bool, 256> as_it_is = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = goes_as_it_is_by_rule(static_cast<unsigned char>(c));
  return table;
}();

bool goes_as_it_is(unsigned char c) { return as_it_is[c]; }

void escape_into(std::string& line, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // A run of bytes as they are, at once.
    std::size_t run = at;
    while (run < text.size() && goes_as_it_is(static_cast<unsigned char>(text[run]))) ++run;
    line.append(text, at, run - at);
    if (run == text.size()) return;
    const auto byte = static_cast<unsigned char>(text[run]);
    line += '%';
    line += hex_digits[byte >> 4];
    line += hex_digits[byte & 0x0F];
    at = run + 1;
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

// The bytes two texts share at the start and at the end, and the
// separators in a text: by blocks, the PATHs being long and mostly the same.
constexpr std::size_t block = 64;

std::size_t shared_at_start(std::string_view one, std::string_view other) {
  const std::size_t shorter = std::min(one.size(), other.size());
  std::size_t at = 0;
  while (at + block <= shorter && std::memcmp(one.data() + at, other.data() + at, block) == 0) at += block;
  while (at < shorter && one[at] == other[at]) ++at;
  return at;
}

std::size_t shared_at_end(std::string_view one, std::string_view other) {
  const std::size_t shorter = std::min(one.size(), other.size());
  std::size_t at = 0;
  while (at + block <= shorter &&
         std::memcmp(one.data() + one.size() - at - block, other.data() + other.size() - at - block, block) == 0)
    at += block;
  while (at < shorter && one[one.size() - 1 - at] == other[other.size() - 1 - at]) ++at;
  return at;
}

// Eight bytes at a time: a byte of `word ^ pattern` is zero where the
// separator stands; each zero byte becomes a 1 in `found`, and the
// multiplication sums them into the top byte.
std::size_t separators_in(std::string_view text, char separator) {
  constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(separator);
  std::size_t count = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t other = word ^ pattern;
    const std::uint64_t found = ~(((other & low_bits) + low_bits) | other | low_bits) >> 7;
    count += static_cast<std::size_t>((found * 0x0101010101010101ull) >> 56);
  }
  for (; at < text.size(); ++at) count += text[at] == separator ? 1 : 0;
  return count;
}

// How a PATH differs from the one before it, entry by entry: it keeps the
// first `head` and the last `tail` entries of that one (as many at the
// start as there are, then as many at the end of the rest), and `between`
// stands between them, none when no entry does. Worked out on the bytes,
// the separators counted, without splitting either PATH.
struct Difference {
  std::size_t head = 0;
  std::size_t tail = 0;
  std::optional<std::string_view> between;
};

Difference difference(std::string_view from, std::string_view to, char separator) {
  Difference found;
  const std::size_t same_start = shared_at_start(from, to);
  found.head = separators_in(from.substr(0, same_start), separator);
  const bool from_ends = same_start == from.size(), to_ends = same_start == to.size();
  // The entry the shared bytes end in is shared too when it ends there in
  // both; then one of them has no entry left.
  if (from_ends && to_ends) {
    ++found.head;
    return found;
  }
  if ((from_ends && to[same_start] == separator) || (to_ends && from[same_start] == separator)) {
    ++found.head;
    if (from_ends) found.between = to.substr(same_start + 1);
    return found;
  }
  // The rest of each, from the first entry that differs, holds one entry
  // at least.
  const std::size_t rest_start = found.head == 0 ? 0 : from.rfind(separator, same_start - 1) + 1;
  const std::string_view from_rest = from.substr(rest_start), to_rest = to.substr(rest_start);
  const std::size_t same_end = shared_at_end(from_rest, to_rest);
  found.tail = separators_in(from_rest.substr(from_rest.size() - same_end), separator);
  const bool from_rest_ends = same_end == from_rest.size(), to_rest_ends = same_end == to_rest.size();
  if ((from_rest_ends && !to_rest_ends && to_rest[to_rest.size() - same_end - 1] == separator) ||
      (to_rest_ends && !from_rest_ends && from_rest[from_rest.size() - same_end - 1] == separator)) {
    ++found.tail;
    if (from_rest_ends) found.between = to_rest.substr(0, to_rest.size() - same_end - 1);
    return found;
  }
  found.between = found.tail == 0 ? to_rest : to_rest.substr(0, to_rest.find(separator, to_rest.size() - same_end));
  return found;
}

// One PATH of the chain from the one before it: "." when it is the same,
// else "H,T" (it keeps the first H and the last T entries of that one),
// then, when entries stand between them, "=" and those entries; or the PATH
// in full where that is shorter.
std::string link_word(const ShellPath& from, const ShellPath& to, char separator) {
  if (!to) return "-";
  if (from == to) return ".";
  if (!from) return full_word(to);
  const Difference found = difference(*from, *to, separator);
  std::string word = std::to_string(found.head) + ',' + std::to_string(found.tail);
  if (found.between) {
    word += '=';
    escape_into(word, *found.between);
  }
  // The PATH in full takes at least a byte more than the PATH: written
  // only when the difference may be longer.
  if (word.size() <= to->size()) return word;
  std::string full = full_word(to);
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

// Where the first `head` of a PATH's `entries` end.
std::size_t end_of_first(std::string_view path, std::size_t head, std::size_t entries, char separator) {
  if (head >= entries) return path.size();
  std::size_t end = 0;
  for (std::size_t seen = 0; seen < head; ++seen) end = path.find(separator, end + (seen > 0 ? 1 : 0));
  return end;
}

// Where the last `tail` of a PATH's `entries` begin.
std::size_t start_of_last(std::string_view path, std::size_t tail, std::size_t entries, char separator) {
  if (tail >= entries) return 0;
  std::size_t start = path.size() + 1;
  for (std::size_t seen = 0; seen < tail; ++seen) start = path.rfind(separator, start - 2) + 1;
  return start;
}

// A word "H,T", maybe with "=" and the entries between: the first H and
// the last T entries of the PATH it is told from, of `entries` in all; none
// when it is out of form or does not fit that many.
struct KeptEntries {
  std::size_t head = 0;
  std::size_t tail = 0;
  std::optional<std::string> between;
};

std::optional<KeptEntries> kept_entries_of(std::string_view word, std::size_t entries) {
  const std::size_t comma = word.find(',');
  const std::size_t equals = std::min(word.find('='), word.size());
  if (comma == std::string_view::npos || comma > equals) return std::nullopt;
  const std::optional<std::size_t> head = count_of(word.substr(0, comma));
  const std::optional<std::size_t> tail = count_of(word.substr(comma + 1, equals - comma - 1));
  if (!head || !tail || *head + *tail > entries) return std::nullopt;
  KeptEntries kept{*head, *tail, std::nullopt};
  if (equals < word.size()) {
    kept.between = unescaped(word.substr(equals + 1));
    if (!kept.between) return std::nullopt;
  }
  // No entry at all is no PATH: the empty one is one empty entry.
  if (kept.head + kept.tail == 0 && !kept.between) return std::nullopt;
  return kept;
}

std::optional<ShellPath> from_link_word(const ShellPath& from, std::string_view word, char separator) {
  if (word == ".") return from;
  if (word == "-" || word.front() == '=') return from_full_word(word);
  if (!from) return std::nullopt;
  const std::string_view old = *from;
  const std::size_t entries = separators_in(old, separator) + 1;
  const std::optional<KeptEntries> kept = kept_entries_of(word, entries);
  if (!kept) return std::nullopt;
  const std::size_t tail_start = start_of_last(old, kept->tail, entries, separator);
  std::string path(old.substr(0, end_of_first(old, kept->head, entries, separator)));
  if (kept->between) {
    if (kept->head > 0) path += separator;
    path += *kept->between;
  }
  if (kept->tail > 0) {
    if (kept->head > 0 || kept->between) path += separator;
    path += old.substr(tail_start);
  }
  return ShellPath(std::move(path));
}

// The PATH the chain of a "tlu3" line starts from: the wrapper's copy, none
// when it has set none yet.
ShellPath chain_start(const std::string& kept) { return kept.empty() ? ShellPath() : ShellPath(kept); }

// The separator a line splits entries at: ';' when the newest PATH set
// holds one (as a Windows PATH does), else ':'.
char line_separator(const std::string& newest_set) { return newest_set.find(';') != std::string::npos ? ';' : ':'; }

// The line with entries split at `separator`: the mark, the separator, the
// newest PATH set in full, and then each PATH of the chain (the newest
// step's PATH before, the PATH the step before it set, its PATH before, and
// so on to the oldest) told from the one before it in the chain, or as
// "~" for a PATH set that the step after it set too (the same change again
// from a PATH put back by hand); after a refused undo, "?" and the PATH
// asked about, told from the newest PATH set.
std::string encode_with(const UndoState& state, char separator, const KeptPath& kept) {
  std::string line(kept ? kept_state_mark : state_mark);
  if (state.steps.empty() && !state.asked) return line;
  line += ' ';
  escape_into(line, std::string_view(&separator, 1));
  ShellPath last;
  for (auto step = state.steps.rbegin(); step != state.steps.rend(); ++step) {
    line += ' ';
    if (step == state.steps.rbegin())
      line += kept ? link_word(chain_start(*kept), step->set, separator) : full_word(step->set);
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
  for (const std::string_view entry : split_entries(rest, separator))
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

// The line does not know the host: it splits at ';' when the newest PATH
// set holds one (as a Windows PATH does), else at ':', and says which.
// Either gives back every PATH; the other is only the longer line.
std::string encode_undo_state(const UndoState& state, const KeptPath& kept) {
  return encode_with(state, state.steps.empty() ? ':' : line_separator(state.steps.back().set), kept);
}

UndoState decode_undo_state(std::string_view line, const KeptPath& kept) {
  if (const auto words = words_after(line, full_state_mark)) return decode_full_state(*words);
  auto words = words_after(line, state_mark);
  // The chain starts from the wrapper's copy in "tlu3", and needs it.
  std::optional<ShellPath> reference;
  if (!words && kept) {
    words = words_after(line, kept_state_mark);
    reference = chain_start(*kept);
  }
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
      set = reference ? from_link_word(*reference, (*words)[at], separator->front()) : from_full_word((*words)[at]);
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

std::string push_undo_step(UndoState& state, UndoStep step, const KeptPath& kept) {
  state.asked.reset();
  state.steps.push_back(std::move(step));
  if (state.steps.size() > undo_depth) state.steps.erase(state.steps.begin(), state.steps.end() - undo_depth);
  for (;;) {
    std::string line = encode_undo_state(state, kept);
    if (state.steps.empty() || line.size() <= longest_undo_state) return line;
    state.steps.erase(state.steps.begin());
  }
}

namespace {

// The check that reading the chain whole makes, word by word from the
// newest PATH set on, without making its PATHs: the number of entries of
// each PATH is enough to tell whether the next word can be told from it.
// words[1] is the newest PATH set; a PATH set is never unset.
bool chain_in_form(const std::vector<std::string_view>& words, std::size_t end, std::size_t newest_entries,
                   char separator) {
  std::optional<std::size_t> last = newest_entries;  // none: unset
  std::size_t newer_set = newest_entries;
  for (std::size_t at = 2; at < end; ++at) {
    const bool is_set = at % 2 == 1;
    const std::string_view word = words[at];
    std::optional<std::size_t> entries;
    if (word == ".") {
      entries = last;
    } else if (word == "~") {
      if (!is_set) return false;
      entries = newer_set;
    } else if (word == "-") {
      entries.reset();
    } else if (word.front() == '=') {
      const std::optional<std::string> text = unescaped(word.substr(1));
      if (!text) return false;
      entries = separators_in(*text, separator) + 1;
    } else {
      const std::optional<KeptEntries> kept = last ? kept_entries_of(word, *last) : std::nullopt;
      if (!kept) return false;
      entries = kept->head + kept->tail + (kept->between ? separators_in(*kept->between, separator) + 1 : 0);
    }
    if (is_set) {
      if (!entries) return false;
      newer_set = *entries;
    }
    last = entries;
  }
  return true;
}

// The chain's steps from the oldest end of the line: a step is two words.
void drop_oldest_step(std::string& line) {
  line.resize(line.rfind(' '));
  line.resize(line.rfind(' '));
}

}  // namespace

std::string push_onto_undo_line(std::string_view line, const KeptPath& kept, UndoStep step, const KeptPath& next_kept) {
  const auto read_whole = [&] {
    UndoState state = decode_undo_state(line, kept);
    return push_undo_step(state, std::move(step), next_kept);
  };
  const char separator = line_separator(step.set);
  std::optional<std::vector<std::string_view>> words;
  if (kept && next_kept) words = words_after(line, kept_state_mark);
  if (!words || words->size() < 3 || unescaped(words->front()) != std::string(1, separator)) return read_whole();
  std::size_t end = words->size();
  if (undo_state_asks(line)) end -= 2;
  if (end < 3 || (end - 1) % 2 != 0) return read_whole();
  const std::optional<ShellPath> newest_set = from_link_word(chain_start(*kept), (*words)[1], separator);
  // A question the change forgets must still be one that reading the
  // line would take.
  if (!newest_set || !*newest_set ||
      !chain_in_form(*words, end, separators_in(**newest_set, separator) + 1, separator) ||
      (end < words->size() && !from_link_word(*newest_set, words->back(), separator)))
    return read_whole();

  // The new step's words, then the newest set told from the new step's
  // PATH before, then every older word as it was.
  std::string pushed(kept_state_mark);
  pushed += ' ';
  pushed += words->front();
  pushed += ' ';
  pushed += link_word(chain_start(*next_kept), step.set, separator);
  pushed += ' ';
  pushed += link_word(step.set, step.before, separator);
  pushed += ' ';
  pushed += **newest_set == step.set && step.before != *newest_set ? std::string("~")
                                                                   : link_word(step.before, *newest_set, separator);
  const std::string_view older = (*words)[2];
  const std::string_view last = (*words)[end - 1];
  pushed.append(older.data() - 1, last.data() + last.size() - older.data() + 1);
  for (std::size_t steps = (end - 1) / 2 + 1; steps > undo_depth; --steps) drop_oldest_step(pushed);
  while (pushed.size() > longest_undo_state) {
    if (std::count(pushed.begin(), pushed.end(), ' ') <= 3) return std::string(kept_state_mark);
    drop_oldest_step(pushed);
  }
  return pushed;
}

// The question is the line's last two words, " ? " and the PATH asked
// about, which holds no blank.
bool undo_state_asks(std::string_view line) {
  const std::size_t last = line.rfind(' ');
  return last != std::string_view::npos && last >= 2 && line.substr(last - 2, 3) == " ? ";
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
