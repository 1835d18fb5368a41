#include "host/shared/command_processor.h"

#include <unordered_map>
#include <unordered_set>

#include "dos/path_check.h"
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

// The entries of the current PATH.
struct CurrentEntries {
  std::unordered_map<std::string, std::string_view> by_dos_text;  // each with its host text
  std::unordered_set<std::string_view> host;
  std::vector<std::string_view> holding_semicolons;  // which the DOS form split
};

CurrentEntries current_entries(const CommandProcessorHost& host) {
  CurrentEntries current;
  if (!host.current_path) return current;
  for (const std::string_view entry : split_entries(*host.current_path, host_separator(host.form))) {
    if (entry.empty()) continue;
    std::string dos = converted(host.dos_text, entry);
    if (host.form == ShellForm::posix && dos.find(';') != std::string::npos) {
      current.holding_semicolons.push_back(entry);
      continue;
    }
    current.by_dos_text.try_emplace(std::move(dos), entry);
    current.host.insert(entry);
  }
  return current;
}

// The entries of the new PATH: the current ones as they were, the rest
// substituted, once, left to right.
std::vector<Entry> new_entries(const CommandProcessorHost& host, std::string_view text, const CurrentEntries& current) {
  std::vector<Entry> entries;
  for (const std::string_view segment : split_entries(text, ';')) {
    if (const auto kept = current.by_dos_text.find(std::string(segment)); kept != current.by_dos_text.end()) {
      entries.push_back(Entry{std::string(kept->second), true});
      continue;
    }
    const std::string expanded = expand_percent_signs(converted(host.host_text, segment), host.variable);
    // A value may bring more than one entry (%PATH% brings them all).
    for (const std::string_view piece : split_entries(expanded, ';'))
      entries.push_back(Entry{std::string(piece), current.host.contains(piece)});
  }
  return entries;
}

// Why an entry would not reach the shell whole, in any form: a current one
// holding ';', which the DOS form split, carried into the new PATH (typed,
// or brought by %PATH%); a line end; a CR that a value or the command line
// brought.
std::optional<std::string> split_entry(const std::vector<Entry>& entries, const CurrentEntries& current) {
  if (!current.holding_semicolons.empty()) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) joined += (i == 0 ? "" : ";") + entries[i].text;
    for (const std::string_view entry : current.holding_semicolons)
      if (carried_whole(joined, entry))
        return "the entry " + quoted_for_message(entry) + " holds \";\", which a DOS PATH cannot carry";
  }
  if (const Entry* split_by = first_entry(entries, [](const Entry& entry) {
        return entry.text.find('\n') != std::string::npos ||
               (!entry.kept && entry.text.find('\r') != std::string::npos);
      }))
    return "the entry " + quoted_for_message(split_by->text) +
           " of the new PATH holds a line end, which would split it";
  return std::nullopt;
}

// The POSIX form: ':' between the entries, the empty ones dropped (an empty
// entry would be the working directory).
std::optional<std::string> posix_path(std::vector<Entry>& entries, std::string& path) {
  if (const Entry* holding =
          first_entry(entries, [](const Entry& entry) { return entry.text.find(':') != std::string::npos; }))
    return "the entry " + quoted_for_message(holding->text) + " of the new PATH holds \":\", which would split it";
  std::erase_if(entries, [](const Entry& entry) { return entry.text.empty(); });
  for (std::size_t i = 0; i < entries.size(); ++i) path += (i == 0 ? "" : ":") + entries[i].text;
  if (!first_entry(entries, [](const Entry& entry) { return !only_blanks(entry.text); }))
    return "the new PATH would be empty";
  return std::nullopt;
}

// cmd's form: the entries as DOS had them, for a `set "PATH=..."` line.
std::optional<std::string> cmd_path(const CommandProcessorHost& host, const std::vector<Entry>& entries,
                                    std::string& path) {
  for (std::size_t i = 0; i < entries.size(); ++i) path += (i == 0 ? "" : ";") + entries[i].text;
  if (only_blanks(path)) return "the new PATH would be empty";
  if (path.find('"') != std::string::npos)
    return "the new PATH holds a double quote, which cmd cannot be handed safely";
  if (first_entry(entries, [](const Entry& entry) { return !entry.kept && entry.text.find('?') != std::string::npos; }))
    return "the new PATH holds \"?\" where a character was lost";
  if (host.delayed_expansion && path.find('!') != std::string::npos)
    return "the new PATH holds \"!\", which delayed expansion here would change";
  std::size_t length = path.size();
  if (host.code_page_text) {
    for (const Entry& entry : entries)
      if (!host.code_page_text(entry.text))
        return "the entry " + quoted_for_message(entry.text) +
               " of the new PATH holds a character that the console's code page cannot carry";
    length = host.code_page_text(path)->size();
  }
  if (length > longest_cmd_path)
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

std::string added_findings_warning(const std::vector<std::string>& findings) {
  if (findings.empty()) return {};
  std::string line = "tl: in the new PATH,";
  for (std::size_t i = 0; i < findings.size() && i < most_named; ++i) line += (i == 0 ? " " : "; ") + findings[i];
  if (findings.size() > most_named) line += "; ...";
  return line + "; tl --undo puts back the PATH from before";
}

NewPathOutcome carry_new_path(const CommandProcessorHost& host, std::string_view dos_path) {
  // The blanks that pad a stored path (70 characters) or the quick edit's
  // text (150) are no part of it.
  std::string_view text = dos_path;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  const CurrentEntries current = current_entries(host);
  std::vector<Entry> entries = new_entries(host, text, current);
  std::string path;
  if (auto refusal = split_entry(entries, current)) return refused(std::move(*refusal));
  if (auto refusal = host.form == ShellForm::posix ? posix_path(entries, path) : cmd_path(host, entries, path))
    return refused(std::move(*refusal));

  NewPathOutcome outcome;
  if (host.current_path && path == *host.current_path) return outcome;
  std::unordered_set<std::string_view> named;
  for (const Entry& entry : entries) {
    if (entry.kept || entry.text.empty() || current.host.contains(entry.text) || !named.insert(entry.text).second)
      continue;
    if (host.is_folder && !host.is_folder(entry.text)) outcome.not_folders.push_back(entry.text);
  }
  // The change still goes through, as on DOS; the warning says what it
  // brought.
  for (const PathFinding& finding :
       added_text_findings(host.current_path.value_or(""), path, path_rules(host.form == ShellForm::cmd)))
    outcome.added_findings.push_back(finding.text);
  outcome.path = host.form == ShellForm::cmd && host.code_page_text ? *host.code_page_text(path) : std::move(path);
  return outcome;
}

}  // namespace tl
