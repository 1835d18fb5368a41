#include "dos/path_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "dos/letter_case.h"
#include "dos/printable_text.h"

namespace tl {

namespace {

char fold(char c, bool ignore_case) { return ignore_case ? ascii_upper(c) : c; }

bool is_separator_of_names(char c, const PathRules& rules) { return c == '/' || (rules.drive_letters && c == '\\'); }

// The entry as a folder is named: no trailing "/" (but for the root), and in
// one letter case where case does not count.
std::string folder_key(std::string_view entry, const PathRules& rules) {
  while (entry.size() > 1 && is_separator_of_names(entry.back(), rules) &&
         !(rules.drive_letters && entry.size() == 3 && entry[1] == ':'))
    entry.remove_suffix(1);
  std::string key(entry);
  for (char& c : key) c = fold(c, rules.ignore_case);
  return key;
}

bool is_relative(std::string_view entry, const PathRules& rules) {
  if (!rules.drive_letters) return entry.front() != '/';
  const bool drive = entry.size() >= 3 && ascii_upper(entry[0]) >= 'A' && ascii_upper(entry[0]) <= 'Z' &&
                     entry[1] == ':' && is_separator_of_names(entry[2], rules);
  const bool server = entry.size() >= 2 && is_separator_of_names(entry[0], rules) &&
                      is_separator_of_names(entry[1], rules);
  return !drive && !server;
}

std::string named(std::size_t entry, std::string_view text) {
  return "entry " + std::to_string(entry) + ", " + printable_text(text);
}

std::string with_thousands(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

bool holds_every_name(std::vector<std::string> later, std::vector<std::string> earlier, bool ignore_case) {
  for (auto* names : {&later, &earlier}) {
    for (std::string& name : *names)
      for (char& c : name) c = fold(c, ignore_case);
    std::sort(names->begin(), names->end());
  }
  return std::includes(earlier.begin(), earlier.end(), later.begin(), later.end());
}

}  // namespace

PathRules path_rules(bool windows) {
  if (windows) return PathRules{";", true, true, {{2047, "a variable set from a batch file"}, {8191, "a line of cmd"}}};
  return PathRules{";:", false, false, {}};
}

std::vector<std::string_view> split_entries(std::string_view text, char separator) {
  std::vector<std::string_view> entries;
  for (;;) {
    const std::size_t end = text.find(separator);
    entries.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return entries;
    text.remove_prefix(end + 1);
  }
}

namespace {

// The entries of a PATH split at any of the rules' separators, as views of
// its text.
std::vector<std::string_view> entry_views(std::string_view path, const PathRules& rules) {
  std::array<bool, 256> separates{};
  for (const char c : rules.separators) separates[static_cast<unsigned char>(c)] = true;
  std::vector<std::string_view> entries;
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (!separates[static_cast<unsigned char>(path[at])]) continue;
    entries.push_back(path.substr(start, at - start));
    start = at + 1;
  }
  entries.push_back(path.substr(start));
  return entries;
}

std::vector<PathFinding> text_findings(std::string_view path, const std::vector<std::string_view>& entries,
                                       const PathRules& rules) {
  std::vector<PathFinding> findings;
  if (path.empty()) return findings;
  std::unordered_map<std::string, std::size_t> first_of;
  first_of.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t number = i + 1;
    const std::string_view entry = entries[i];
    if (entry.empty()) {
      // A POSIX shell searches the current folder for an empty entry; cmd
      // searches it first anyway.
      findings.push_back({FindingKind::Empty, number,
                          "entry " + std::to_string(number) + " is empty" +
                              (rules.drive_letters ? "" : ", which a shell takes as the current folder")});
      continue;
    }
    const auto [first, fresh] = first_of.try_emplace(folder_key(entry, rules), number);
    if (!fresh) {
      findings.push_back(
          {FindingKind::Duplicate, number, named(number, entry) + ", repeats entry " + std::to_string(first->second)});
    } else if (is_relative(entry, rules)) {
      findings.push_back({FindingKind::Relative, number,
                          named(number, entry) + ", is relative: it names a folder from whichever is current"});
    }
  }
  for (const PathLimit& limit : rules.limits) {
    if (path.size() > limit.most)
      findings.push_back({FindingKind::TooLong, 0,
                          "the PATH is " + with_thousands(path.size()) + " characters long, more than the " +
                              with_thousands(limit.most) + " of " + std::string(limit.what)});
  }
  return findings;
}

}  // namespace

std::vector<std::string> split_path(std::string_view path, const PathRules& rules) {
  const std::vector<std::string_view> views = entry_views(path, rules);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<PathFinding> check_path_text(std::string_view path, const PathRules& rules) {
  return text_findings(path, entry_views(path, rules), rules);
}

std::vector<PathFinding> check_path(std::string_view path, const PathRules& rules, const EntryFactsLookup& facts) {
  std::vector<PathFinding> findings = check_path_text(path, rules);
  const std::vector<std::string> entries = split_path(path, rules);
  // Only the first of each folder is asked about; a relative entry is
  // wrong wherever it leads.
  std::vector<bool> asked(entries.size(), true);
  for (const PathFinding& finding : findings)
    if (finding.entry > 0) asked[finding.entry - 1] = false;

  std::vector<std::pair<std::size_t, PathEntryFacts>> folders;
  for (std::size_t i = 0; i < entries.size() && !path.empty(); ++i) {
    if (!asked[i]) continue;
    const std::size_t number = i + 1;
    PathEntryFacts found = facts(entries[i]);
    if (found.kind == EntryKind::Missing) {
      findings.push_back({FindingKind::Missing, number, named(number, entries[i]) + ", is not there"});
    } else if (found.kind == EntryKind::File) {
      findings.push_back({FindingKind::File, number, named(number, entries[i]) + ", is a file, not a folder"});
    } else if (found.kind == EntryKind::Folder) {
      for (const auto& [earlier, seen] : folders) {
        const bool same = !found.identity.empty() && found.identity == seen.identity;
        if (!same && (found.names.empty() || !holds_every_name(found.names, seen.names, rules.ignore_case))) continue;
        findings.push_back({FindingKind::Shadowed, number,
                            named(number, entries[i]) +
                                (same ? ", is the same folder as " : ", is shadowed wholly by ") +
                                named(earlier, entries[earlier - 1])});
        break;
      }
      folders.emplace_back(number, std::move(found));
    }
  }
  std::stable_sort(findings.begin(), findings.end(), [](const PathFinding& a, const PathFinding& b) {
    return (a.entry == 0 ? SIZE_MAX : a.entry) < (b.entry == 0 ? SIZE_MAX : b.entry);
  });
  return findings;
}

std::vector<PathFinding> added_text_findings(std::string_view before, std::string_view after, const PathRules& rules) {
  // A finding is known by its kind and its entry's folder, not its place.
  // Each PATH is split once: a long PATH of repeated entries has a finding
  // for nearly every entry.
  const std::vector<std::string_view> before_entries = entry_views(before, rules);
  const std::vector<std::string_view> after_entries = entry_views(after, rules);
  const auto key = [&](const std::vector<std::string_view>& entries, const PathFinding& finding) {
    const std::string entry = finding.entry > 0 ? folder_key(entries[finding.entry - 1], rules) : std::string();
    return std::make_pair(finding.kind, entry);
  };
  std::map<std::pair<FindingKind, std::string>, int> had;
  for (const PathFinding& finding : text_findings(before, before_entries, rules)) ++had[key(before_entries, finding)];
  std::vector<PathFinding> added;
  for (PathFinding& finding : text_findings(after, after_entries, rules)) {
    int& count = had[key(after_entries, finding)];
    if (count > 0)
      --count;
    else
      added.push_back(std::move(finding));
  }
  return added;
}

}  // namespace tl
