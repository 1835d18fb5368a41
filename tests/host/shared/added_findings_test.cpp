// The warning after a change names what the change brought that a PATH is
// better without, as tl --check would say it, and only that: the change is
// made all the same, as on DOS.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/shared/command_processor.h"

namespace tl {
namespace {

// The host these cases run against. Its PATH variable is the current PATH put into DOS form, so
// "%PATH%" in a case brings in the current entries, and any other name is unset. Each entry counts
// as a folder, which keeps the separate warning about missing folders out of these tests.
CommandProcessorHost host_of(ShellForm form, const std::string& current) {
  CommandProcessorHost host;
  host.form = form;
  host.current_path = current;
  const std::string dos_current = dos_form_of_path(current, form);
  host.variable = [dos_current](const std::string& name) -> std::optional<std::string> {
    if (name == "PATH") return dos_current;
    return std::nullopt;
  };
  host.is_folder = [](const std::string&) { return true; };
  return host;
}

TEST(AddedFindings, NameTheRepeatedEmptyAndRelativeEntriesAChangeBrought) {
  const struct {
    const char* name;
    ShellForm form;
    std::string current;
    std::string dos_path;
    // Entry numbers count from 1 in the new PATH. With "%PATH%;/opt/x;%PATH%" over /usr/bin and
    // /bin the new PATH has five entries, so 4 and 5 repeat 1 and 2. A repeat is found despite a
    // trailing slash, and in the cmd case despite letter case too.
    std::vector<std::string> findings;
  } cases[] = {
      {"/A of an entry there",
       ShellForm::posix,
       "/usr/bin:/bin",
       "/usr/bin;/bin;/usr/bin/",
       {"entry 3, /usr/bin/, repeats entry 1"}},
      {"%PATH% twice",
       ShellForm::posix,
       "/usr/bin:/bin",
       "%PATH%;/opt/x;%PATH%",
       {"entry 4, /usr/bin, repeats entry 1", "entry 5, /bin, repeats entry 2"}},
      {"/A bin",
       ShellForm::posix,
       "/usr/bin",
       "/usr/bin;bin",
       {"entry 2, bin, is relative: it names a folder from whichever is current"}},
      {"what was there already", ShellForm::posix, "/usr/bin:/usr/bin:.", "/opt/x;%PATH%", {}},
      {"an empty entry, which the POSIX form drops", ShellForm::posix, "/usr/bin", "/usr/bin;;/opt/x", {}},
      {"cmd: case and an empty entry",
       ShellForm::cmd,
       "C:\\DOS",
       "C:\\DOS;c:\\dos\\;;D:\\X",
       {"entry 2, c:\\dos\\, repeats entry 1", "entry 3 is empty"}},
  };
  for (const auto& c : cases) {
    const NewPathOutcome outcome = carry_new_path(host_of(c.form, c.current), c.dos_path);
    ASSERT_TRUE(outcome.refusal.empty()) << c.name << ": " << outcome.refusal;
    // A finding must not stop the change, so the outcome has to hold a path even where findings
    // are expected.
    ASSERT_TRUE(outcome.path) << c.name << ": the change is made";
    EXPECT_EQ(outcome.added_findings, c.findings) << c.name;
  }
}

// No findings must give an empty string rather than a line without content; several are joined by
// a semicolon and a blank.
TEST(AddedFindings, MakeOneLineOfTheWarning) {
  EXPECT_EQ(added_findings_warning({}), "");
  EXPECT_EQ(added_findings_warning({"entry 3, /usr/bin, repeats entry 1", "entry 4 is empty"}),
            "tl: in the new PATH, entry 3, /usr/bin, repeats entry 1; entry 4 is empty; tl --undo puts back the "
            "PATH from before");
}

}  // namespace
}  // namespace tl
