#include "dos/path_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tl {
namespace {

// A host of a few folders: what is at each entry, by its text.
struct FakeHost {
  std::map<std::string, PathEntryFacts> entries;
  PathEntryFacts operator()(const std::string& entry) const {
    const auto found = entries.find(entry);
    return found == entries.end() ? PathEntryFacts{EntryKind::Missing, {}, {}} : found->second;
  }
};

PathEntryFacts folder(std::string identity, std::vector<std::string> names = {"a"}) {
  return PathEntryFacts{EntryKind::Folder, std::move(identity), std::move(names)};
}

std::vector<std::string> lines(const std::vector<PathFinding>& findings) {
  std::vector<std::string> texts;
  for (const PathFinding& finding : findings) texts.push_back(finding.text);
  return texts;
}

const FakeHost posix_host{{
    {"/usr/bin", folder("/usr/bin", {"ls", "sh"})},
    {"/usr/bin/", folder("/usr/bin", {"ls", "sh"})},
    {"/bin", folder("/usr/bin", {"ls", "sh"})},
    {"/opt/few", folder("/opt/few", {"sh"})},
    {"/opt/own", folder("/opt/own", {"sh", "tool"})},
    {"/opt/empty", folder("/opt/empty", {})},
    {"/etc/passwd", PathEntryFacts{EntryKind::File, {}, {}}},
    {"/unknown", PathEntryFacts{}},
}};

TEST(PathCheck, NamesEachFindingOfAPosixPathInEntryOrder) {
  const struct {
    const char* path;
    std::vector<std::string> said;
  } cases[] = {
      {"/usr/bin:/nonexistent:/usr/bin::bin",
       {"entry 2, /nonexistent, is not there", "entry 3, /usr/bin, repeats entry 1",
        "entry 4 is empty, which a shell takes as the current folder",
        "entry 5, bin, is relative: it names a folder from whichever is current"}},
      // The DOS form the wrapper hands over says the same.
      {"/usr/bin;/nonexistent", {"entry 2, /nonexistent, is not there"}},
      {"/usr/bin:/usr/bin/", {"entry 2, /usr/bin/, repeats entry 1"}},
      {"/usr/bin:/USR/BIN", {"entry 2, /USR/BIN, is not there"}},
      {"/usr/bin:/bin", {"entry 2, /bin, is the same folder as entry 1, /usr/bin"}},
      {"/opt/own:/opt/few", {"entry 2, /opt/few, is shadowed wholly by entry 1, /opt/own"}},
      // A folder with a name of its own, or with no names, hides nothing.
      {"/opt/few:/opt/own:/opt/empty", {}},
      {"/etc/passwd:.",
       {"entry 1, /etc/passwd, is a file, not a folder",
        "entry 2, ., is relative: it names a folder from whichever is current"}},
      {"/unknown", {}},
      {"", {}},
      {"/usr/bin:", {"entry 2 is empty, which a shell takes as the current folder"}},
      {"/usr/bin:/ne\x1b[2Jw", {"entry 2, /ne\\x1B[2Jw, is not there"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines(check_path(c.path, path_rules(false), posix_host)), c.said) << c.path;
  }
}

TEST(PathCheck, WindowsFoldsLetterCaseAndWeighsTheLengthAgainstCmd) {
  const FakeHost host{{{"C:\\DOS", folder("C:\\DOS", {"EDIT.COM"})},
                       {"c:\\dos\\", folder("C:\\DOS", {"EDIT.COM"})},
                       {"C:\\", folder("C:\\", {"COMMAND.COM"})},
                       {"C:\\UTIL", folder("C:\\UTIL", {"edit.com"})}}};
  const struct {
    std::string path;
    std::vector<std::string> said;
  } cases[] = {
      {"C:\\DOS;c:\\dos\\", {"entry 2, c:\\dos\\, repeats entry 1"}},
      {"C:\\;C:\\DOS", {}},
      {"C:\\DOS;C:\\UTIL", {"entry 2, C:\\UTIL, is shadowed wholly by entry 1, C:\\DOS"}},
      {"\\\\server\\tools;C:tools;\\tools;tools",
       {"entry 1, \\\\server\\tools, is not there",
        "entry 2, C:tools, is relative: it names a folder from whichever is current",
        "entry 3, \\tools, is relative: it names a folder from whichever is current",
        "entry 4, tools, is relative: it names a folder from whichever is current"}},
      // A colon is no separator there.
      {"C:\\DOS:D:\\X", {"entry 1, C:\\DOS:D:\\X, is not there"}},
      {"C:\\DOS;" + std::string(2041, 'x'),
       {"entry 2, " + std::string(2041, 'x') + ", is relative: it names a folder from whichever is current",
        "the PATH is 2,048 characters long, more than the 2,047 of a variable set from a batch file"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines(check_path(c.path, path_rules(true), host)), c.said) << c.path;
  }
  const std::string long_path = "C:\\DOS;C:\\" + std::string(8190, 'x');
  const auto findings = check_path(long_path, path_rules(true), host);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings.back().text, "the PATH is 8,200 characters long, more than the 8,191 of a line of cmd");
  EXPECT_EQ(findings.back().entry, 0u);
}

// After a change, only what the change brought is worth a word.
TEST(PathCheck, AWarningNamesOnlyTheFindingsAChangeAdded) {
  const struct {
    const char* before;
    const char* after;
    std::vector<std::string> said;
  } cases[] = {
      {"/usr/bin:/bin", "/usr/bin:/bin:/usr/bin", {"entry 3, /usr/bin, repeats entry 1"}},
      {"/usr/bin::bin", "/opt/x:/usr/bin::bin", {}},
      {"/usr/bin",
       "/usr/bin:.:",
       {"entry 2, ., is relative: it names a folder from whichever is current",
        "entry 3 is empty, which a shell takes as the current folder"}},
      {"/a:/a", "/a:/a:/a", {"entry 3, /a, repeats entry 1"}},
      {"", "/usr/bin", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines(added_text_findings(c.before, c.after, path_rules(false))), c.said) << c.after;
  }
}

}  // namespace
}  // namespace tl
