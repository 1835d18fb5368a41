#include "host/shared/percent_expansion.h"

#include <gtest/gtest.h>

#include <map>

#include "support/case_names.h"

namespace tl {
namespace {

struct ExpansionCase {
  const char* name;
  std::string_view text;
  std::string_view expanded;
};

class PercentExpansion : public ::testing::TestWithParam<ExpansionCase> {};

// A case-sensitive environment, as on POSIX; one name only in lower case.
const std::map<std::string, std::string> variables = {
    {"PATH", "C:\\DOS;C:\\BIN"},
    {"USERPROFILE", "C:\\Users\\al"},
    {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
    {"lower", "small"},
    {"A", "%PATH%"},
    {"B", "&echo PWNED"},
    {"X", "x"},
    {"EMPTY", ""},
};

std::optional<std::string> look_up(const std::string& name) {
  const auto found = variables.find(name);
  if (found == variables.end()) return std::nullopt;
  return found->second;
}

TEST_P(PercentExpansion, SubstitutesAsTheCommandProcessorDidAndKeepsAStraySign) {
  EXPECT_EQ(expand_percent_signs(GetParam().text, look_up), GetParam().expanded);
  EXPECT_EQ(percent_expansion_changes(GetParam().text), GetParam().text != GetParam().expanded)
      << "the text changes exactly when it holds a substitution";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PercentExpansion,
    ::testing::Values(
        ExpansionCase{"Plain", "C:\\DOS;C:\\BIN", "C:\\DOS;C:\\BIN"},
        ExpansionCase{"Prepend", "C:\\X;%PATH%", "C:\\X;C:\\DOS;C:\\BIN"},
        ExpansionCase{"FollowsAVariable", "%USERPROFILE%\\bin;C:\\BIN", "C:\\Users\\al\\bin;C:\\BIN"},
        ExpansionCase{"UnsetIsNothing", "C:\\X;%UNSET_VARIABLE%;C:\\BIN", "C:\\X;;C:\\BIN"},
        ExpansionCase{"EmptyIsNothing", "a%EMPTY%b", "ab"},
        ExpansionCase{"LowerCaseFindsTheUpperName", "%path%;C:\\Z", "C:\\DOS;C:\\BIN;C:\\Z"},
        ExpansionCase{"ANameInLowerCaseIsFoundAsItIs", "%lower%", "small"},
        ExpansionCase{"MixedCaseNameOnlyAsWrittenOrUpper", "%Lower%", ""},
        ExpansionCase{"BracketsAndBlanksOfAValue", "%ProgramFiles(x86)%\\T", "C:\\Program Files (x86)\\T"},
        ExpansionCase{"ValueIsNotReadAgain", "%A%", "%PATH%"},
        ExpansionCase{"ValueIsOnlyText", "C:\\X%B%", "C:\\X&echo PWNED"},
        ExpansionCase{"DoubleSignIsOne", "C:\\50%%", "C:\\50%"},
        ExpansionCase{"DoubleSignIsNoNameStart", "%%PATH%%", "%PATH%"},
        ExpansionCase{"ParametersAreNothing", "C:\\%0%1x%9", "C:\\x"},
        ExpansionCase{"ParameterBeforeAName", "%1PATH%", "PATH%"},
        ExpansionCase{"SignBeforeASemicolonStartsNone", "C:\\100%;%PATH%", "C:\\100%;C:\\DOS;C:\\BIN"},
        ExpansionCase{"SignsAroundNoNameStay", "%;%", "%;%"},
        ExpansionCase{"ColonBackslashSlashEqualsEndAName", "%C:\\X%/%a=b%", "%C:\\X%/%a=b%"},
        ExpansionCase{"BlankEndsAName", "%PA TH%", "%PA TH%"}, ExpansionCase{"TabEndsAName", "%PA\tTH%", "%PA\tTH%"},
        ExpansionCase{"UnclosedNameStays", "C:\\X%PATH", "C:\\X%PATH"},
        ExpansionCase{"LoneSignAtTheEndStays", "C:\\X%", "C:\\X%"}, ExpansionCase{"StrayThenName", "50%x%X%", "50xX%"},
        ExpansionCase{"ThreeSigns", "%%%", "%%"}, ExpansionCase{"Empty", "", ""}),
    testing::case_name);

}  // namespace
}  // namespace tl
