#include "host/shared/command_processor.h"

#include <unordered_map>
#include <unordered_set>

#include "dos/printable_text.h"

namespace tl {

namespace {

constexpr std::string_view unchanged = "tl: PATH unchanged: ";
constexpr std::size_t most_named = 20;

// One entry of the new PATH, host text, and whether it is an entry of the
// current PATH carried as it was.
struct Entry {
  std::string text;
  bool kept = false;
};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string converted(const std::function<std::string(std::string_view)>& convert, std::string_view text) {
  return convert ? convert(text) : std::string(text);
}

// Whether `entry` stands in the DOS text as one entry or more: where it
// begins, and where it ends, an entry begins or ends.
bool carried_whole(std::string_view text, std::string_view entry) {
  for (std::size_t at = text.find(entry); at != std::string_view::npos; at = text.find(entry, at + 1)) {
    const std::size_t end = at + entry.size();
    if ((at == 0 || text[at - 1] == ';') && (end == text.size() || text[end] == ';')) return true;
  }
  return false;
}

bool only_blanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

NewPathOutcome refused(std::string reason) {
  NewPathOutcome outcome;
  outcome.refusal = std::string(unchanged) + reason;
  return outcome;
}

// The first entry that `holds` picks, as the refusal names it.
template <class Holds>
const Entry* first_entry(const std::vector<Entry>& entries, Holds holds) {
  for (const Entry& entry : entries)
    if (holds(entry)) return &entry;
  return nullptr;
}

std::optional<std::string> refusal_for_cmd(const CommandProcessorHost& host, const std::vector<Entry>& entries,
                                           std::string& path) {
  const auto typed_holding = [&](char c) {
    return first_entry(entries, [c](const Entry& entry) { return !entry.kept && entry.text.find(c) != std::string::npos; });
  };
  if (path.find('"') != std::string::npos) return "the new PATH holds a double quote, which cmd cannot be handed safely";
  if (typed_holding('?')) return "the new PATH holds \"?\" where a character was lost";
  if (host.delayed_expansion && path.find('!') != std::string::npos)
    return "the new PATH holds \"!\", which delayed expansion here would change";
  if (host.code_page_text) {
    for (const Entry& entry : entries) {
      if (!host.code_page_text(entry.text))
        return "the entry " + quoted_for_message(entry.text) +
               " of the new PATH holds a character that the console's code page cannot carry";
    }
    path = *host.code_page_text(path);
  }
  if (path.size() > longest_cmd_path)
    return "the new PATH is longer than the " + std::to_string(longest_cmd_path) + " characters tl.cmd can set";
  return std::nullopt;
}

}  // namespace

char host_separator(ShellForm form) { return form == ShellForm::posix ? ':' : ';'; }

std::string dos_form_of_path(std::string_view host_path, ShellForm form) {
  std::string dos(host_path);
  if (form == ShellForm::posix)
    for (char& c : dos)
      if (c == ':') c = ';';
  return dos;
}

std::string quoted_for_message(std::string_view text) { return "'" + printable_text(text) + "'"; }

std::string not_folders_warning(const std::vector<std::string>& entries) {
  if (entries.empty()) return {};
  std::string line = "tl: not directories in the new PATH:";
  for (std::size_t i = 0; i < entries.size() && i < most_named; ++i) line += " " + quoted_for_message(entries[i]);
  if (entries.size() > most_named) line += " ...";
  return line + "; tl --undo puts back the PATH from before";
}

NewPathOutcome carry_new_path(const CommandProcessorHost& host, std::string_view dos_path) {
  // The blanks that pad a stored path (70 characters) or the quick edit's
  // text (150) are no part of it.
  std::string_view text = dos_path;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  const char separator = host_separator(host.form);
  // The current entries by their DOS text, each with its host text.
  std::unordered_map<std::string, std::string_view> current;
  std::unordered_set<std::string_view> current_host;
  std::vector<std::string_view> split_by_dos;  // entries holding ';'
  if (host.current_path) {
    for (const std::string_view entry : split(*host.current_path, separator)) {
      if (entry.empty()) continue;
      const std::string dos = converted(host.dos_text, entry);
      if (host.form == ShellForm::posix && dos.find(';') != std::string::npos) {
        split_by_dos.push_back(entry);
        continue;
      }
      current.try_emplace(dos, entry);
      current_host.insert(entry);
    }
  }

  // Kept entries as they were; the rest substituted, once, left to right.
  std::vector<Entry> entries;
  for (const std::string_view segment : split(text, ';')) {
    if (const auto kept = current.find(std::string(segment)); kept != current.end()) {
      entries.push_back(Entry{std::string(kept->second), true});
      continue;
    }
    const std::string expanded = expand_percent_signs(converted(host.host_text, segment), host.variable);
    // A value may bring more than one entry (%PATH% brings them all).
    for (const std::string_view piece : split(expanded, ';'))
      entries.push_back(Entry{std::string(piece), current_host.contains(piece)});
  }

  // The DOS form split an entry that holds ';' into two, typed or brought
  // by %PATH%: where the new PATH has it whole, it was carried.
  if (!split_by_dos.empty()) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) joined += (i == 0 ? "" : ";") + entries[i].text;
    for (const std::string_view entry : split_by_dos)
      if (carried_whole(joined, entry))
        return refused("the entry " + quoted_for_message(entry) + " holds \";\", which a DOS PATH cannot carry");
  }

  if (const Entry* split_by = first_entry(entries, [](const Entry& entry) {
        return entry.text.find('\n') != std::string::npos || (!entry.kept && entry.text.find('\r') != std::string::npos);
      }))
    return refused("the entry " + quoted_for_message(split_by->text) + " of the new PATH holds a line end, which would split it");

  std::string path;
  if (host.form == ShellForm::posix) {
    if (const Entry* holding = first_entry(entries, [](const Entry& entry) { return entry.text.find(':') != std::string::npos; }))
      return refused("the entry " + quoted_for_message(holding->text) + " of the new PATH holds \":\", which would split it");
    // An empty entry would be the working directory: it goes.
    std::erase_if(entries, [](const Entry& entry) { return entry.text.empty(); });
    for (const Entry& entry : entries) {
      if (!path.empty()) path += ':';
      path += entry.text;
    }
    if (first_entry(entries, [](const Entry& entry) { return !only_blanks(entry.text); }) == nullptr)
      return refused("the new PATH would be empty");
  } else {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) path += ';';
      path += entries[i].text;
    }
    if (only_blanks(path)) return refused("the new PATH would be empty");
    std::string host_path = path;
    if (const auto refusal = refusal_for_cmd(host, entries, path)) return refused(*refusal);
    if (host.current_path && host_path == *host.current_path) return {};
  }

  NewPathOutcome outcome;
  if (host.form == ShellForm::posix && host.current_path && path == *host.current_path) return outcome;
  std::unordered_set<std::string_view> named;
  for (const Entry& entry : entries) {
    if (entry.kept || entry.text.empty() || current_host.contains(entry.text) || !named.insert(entry.text).second)
      continue;
    if (host.is_folder && !host.is_folder(entry.text)) outcome.not_folders.push_back(entry.text);
  }
  outcome.path = std::move(path);
  return outcome;
}

}  // namespace tl
