/*
 * Runs carry_new_path over tables of cases, first in the POSIX form and then in the cmd form. Each
 * case gives the shell's current PATH, an environment and the text a DOS program wrote; posix_host
 * or cmd_host turns the first two into a host made of lambdas, so no real shell, environment or
 * folder is consulted. The helper handed folds the outcome into one string, so a new PATH, an
 * unchanged one and a refusal are compared in the same way. Separate tests cover results fed from
 * one run into the next and the wording of the folder warning.
 */
#include "host/shared/command_processor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/case_names.h"

namespace tl {
namespace {

// The program's environment as the shell exported it; PATH is in DOS form
// there, as the program is given it under the wrapper.
using Environment = std::map<std::string, std::string>;

// The whole file system as is_folder sees it. The match is on the exact text, so a name that a
// test wants reported as no folder, such as /new, only has to be absent here.
const std::set<std::string> folders = {"/usr/bin", "/bin", "/opt/x", "/home/al/bin"};

// Without a current PATH the shell has none at all, and the variable PATH is then unset too unless
// the environment given here holds one. With one, its DOS form replaces any PATH in that
// environment, so the two always agree.
CommandProcessorHost posix_host(std::optional<std::string> current, Environment environment) {
  CommandProcessorHost host;
  host.form = ShellForm::posix;
  // This has to come before the move on the next line empties current, and before the lambda takes
  // its copy of the environment.
  if (current) environment["PATH"] = dos_form_of_path(*current, ShellForm::posix);
  host.current_path = std::move(current);
  // Captured by value, since the host is returned and outlives the parameter; a reference would
  // dangle.
  host.variable = [environment](const std::string& name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  host.is_folder = [](const std::string& entry) { return folders.contains(entry); };
  return host;
}

// What the shell is handed: the new PATH, "unchanged" when it stays, or the
// refusal's line.
std::string handed(const CommandProcessorHost& host, std::string_view dos_path) {
  const NewPathOutcome outcome = carry_new_path(host, dos_path);
  // The refusal is looked at first, so a refused change can never pass for "unchanged", which
  // stands for an outcome with neither a refusal nor a path.
  if (!outcome.refusal.empty()) return outcome.refusal;
  return outcome.path ? *outcome.path : "unchanged";
}

struct NewPathCase {
  const char* name;
  std::optional<std::string> current;  // the shell's PATH
  Environment environment;
  // This field and the next are views, so a case must point them at text that outlives the table,
  // as the string literals here do.
  std::string_view dos_path;  // what the DOS program wrote after "@PATH="
  std::string_view expected;
};

class CommandProcessorOnPosix : public ::testing::TestWithParam<NewPathCase> {};

// The one body for the Substitution, Refusals and KeptVerbatim tables below; a case that fails
// shows the string the shell would have been handed.
TEST_P(CommandProcessorOnPosix, HandsTheShellWhatTheCommandProcessorWouldHaveSet) {
  const NewPathCase& c = GetParam();
  EXPECT_EQ(handed(posix_host(c.current, c.environment), c.dos_path), c.expected);
}

// In DOS form this is "/usr/bin;/bin", which is what "%PATH%" stands for in the cases that start
// from it.
constexpr const char* usual = "/usr/bin:/bin";

// How signs are read in typed or stored text. A doubled sign gives one sign, a sign and a digit
// give nothing, and an unset name gives nothing: "/opt/%1x;/bin%9" becomes /opt/x and /bin. A name
// does not reach past a slash, a blank or a semicolon, so the sign in "/opt/100%;%PATH%" stays as
// text. A value put in is not read again, so TL_A holding "%PATH%" yields that very text. In
// "%UNSET_VARIABLE%;%%UNSET%%" the first entry vanishes and the second becomes "%UNSET%".
INSTANTIATE_TEST_SUITE_P(
    Substitution, CommandProcessorOnPosix,
    ::testing::Values(
        NewPathCase{"StoredPathBeforeThePath", usual, {}, "/opt/x;%PATH%", "/opt/x:/usr/bin:/bin"},
        NewPathCase{
            "HomeFoldersBin", usual, {{"HOME", "/home/al"}}, "%HOME%/bin;/usr/bin;/bin", "/home/al/bin:/usr/bin:/bin"},
        NewPathCase{"UnsetGivesNothing", usual, {}, "/opt/x;%UNSET_VARIABLE%;/usr/bin", "/opt/x:/usr/bin"},
        NewPathCase{"UnsetNameTriedInUpperCase", usual, {}, "%path%;/z", "/usr/bin:/bin:/z"},
        NewPathCase{"LowerCaseNameFoundAsItIs", usual, {{"tl_low", "/low"}}, "%tl_low%;/z", "/low:/z"},
        NewPathCase{"SignStartingNothingStays", usual, {}, "/opt/100%;%PATH%", "/opt/100%:/usr/bin:/bin"},
        NewPathCase{"DoubleSignIsOne", usual, {}, "/opt/50%%;/bin;%%", "/opt/50%:/bin:%"},
        NewPathCase{"ParametersAreNothing", usual, {}, "/opt/%1x;/bin%9", "/opt/x:/bin"},
        NewPathCase{
            "SlashOrBlankEndsNoName", usual, {{"HOME", "/home/al"}}, "%HOME/bin%;%a b%;/bin", "%HOME/bin%:%a b%:/bin"},
        NewPathCase{"BracketsInAnUnsetName", usual, {}, "/x;%ProgramFiles(x86)%;/bin", "/x:/bin"},
        NewPathCase{"ValueIsPutInOnce", usual, {{"TL_A", "%PATH%"}}, "%TL_A%;/bin", "%PATH%:/bin"},
        NewPathCase{"CommandSubstitutionInAValueIsText",
                    usual,
                    {{"TL_CMD", "$(touch pwned)"}},
                    "/x;%TL_CMD%",
                    "/x:$(touch pwned)"},
        NewPathCase{"GlobCharactersStay", "/usr/bin:/b*:/bin", {}, "/usr/bin;/b*;/bin;/zz", "/usr/bin:/b*:/bin:/zz"},
        NewPathCase{"GlobTyped", usual, {{"G", "/*"}}, "/u;/*;%G%", "/u:/*:/*"},
        NewPathCase{"DoubleSignsAroundAnUnsetName", usual, {}, "%UNSET_VARIABLE%;%%UNSET%%", "%UNSET%"},
        // In UTF-8, U+0085 is C2 85 and U+3000 E3 80 80: bytes of a name,
        // never its end, whatever the locale says of the characters.
        NewPathCase{"NextLineIsPartOfAName", usual, {}, "/u;/a%x\xC2\x85y%b", "/u:/ab"},
        NewPathCase{
            "IdeographicSpaceIsPartOfAName", usual, {{"x\xE3\x80\x80y", "/v"}}, "/u;/a%x\xE3\x80\x80y%b", "/u:/a/vb"},
        NewPathCase{"PaddingOfAStoredPathGoes", usual, {}, "/opt/x;/bin                    ", "/opt/x:/bin"}),
    testing::case_name);

// Each refusal leaves the PATH alone and names the reason. Values are judged after substitution,
// so a colon from a variable is refused like a typed one. Line ends are looked for in the whole
// PATH before colons are: with "/a:b" first and "/c\nd" second, the second is named. A current
// entry such as "/a;b" falls apart in DOS form and is refused only where the new PATH carries it
// on. A PATH left with nothing but blanks or unset names counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CommandProcessorOnPosix,
    ::testing::Values(
        NewPathCase{"ColonInAValue",
                    usual,
                    {{"TL_COLON", "/a:/b"}},
                    "/x;%TL_COLON%",
                    "tl: PATH unchanged: the entry '/a:/b' of the new PATH holds \":\", which would split it"},
        NewPathCase{"ColonTyped",
                    usual,
                    {},
                    "/usr/bin;/bin;/a:b",
                    "tl: PATH unchanged: the entry '/a:b' of the new PATH holds \":\", which would split it"},
        NewPathCase{"LineEndInAValue",
                    usual,
                    {{"TL_LINES", "/a\n/b"}},
                    "/x;%TL_LINES%",
                    "tl: PATH unchanged: the entry '/a\\x0A/b' of the new PATH holds a line end, which would split it"},
        NewPathCase{"LoneCarriageReturnInAValue",
                    usual,
                    {{"V", "/x\ry"}},
                    "/a;%V%",
                    "tl: PATH unchanged: the entry '/x\\x0Dy' of the new PATH holds a line end, which would split it"},
        NewPathCase{"CarriageReturnAndLineFeed",
                    usual,
                    {{"V", "/x\r\ny"}},
                    "/a;%V%",
                    "tl: PATH unchanged: the entry '/x\\x0D\\x0Ay' of the new PATH holds a line end, which would "
                    "split it"},
        NewPathCase{"LineEndBeforeColonIsNamedFirst",
                    usual,
                    {{"V", "/a:b"}, {"W", "/c\nd"}},
                    "%V%;%W%",
                    "tl: PATH unchanged: the entry '/c\\x0Ad' of the new PATH holds a line end, which would split it"},
        NewPathCase{"OnlyUnsetVariables",
                    usual,
                    {},
                    "%UNSET_VARIABLE%;%UNSET%",
                    "tl: PATH unchanged: the new PATH would be empty"},
        NewPathCase{"OnlyBlanks", usual, {}, " ;  ;", "tl: PATH unchanged: the new PATH would be empty"},
        NewPathCase{"NothingLeftByDelete", "/bin", {}, "", "tl: PATH unchanged: the new PATH would be empty"},
        NewPathCase{"CurrentEntryWithSemicolonCarried",
                    "/usr/bin:/a;b",
                    {},
                    "/usr/bin;/a;b;/x",
                    "tl: PATH unchanged: the entry '/a;b' holds \";\", which a DOS PATH cannot carry"},
        NewPathCase{"CurrentEntryWithSemicolonThroughThePath",
                    "/usr/bin:/a;b",
                    {},
                    "/x;%PATH%",
                    "tl: PATH unchanged: the entry '/a;b' holds \";\", which a DOS PATH cannot carry"}),
    testing::case_name);

// An entry of the current PATH goes on as it is, wherever the new PATH keeps
// it; only what was typed or stored is substituted.
INSTANTIATE_TEST_SUITE_P(
    KeptVerbatim, CommandProcessorOnPosix,
    ::testing::Values(
        NewPathCase{"AppendKeepsANameInSigns",
                    "/usr/bin:/opt/%HOME%:/bin",
                    {{"HOME", "/home/al"}},
                    "/usr/bin;/opt/%HOME%;/bin;/x",
                    "/usr/bin:/opt/%HOME%:/bin:/x"},
        NewPathCase{
            "AppendKeepsADoubleSign", "/usr/bin:/opt/50%%", {}, "/usr/bin;/opt/50%%;/x", "/usr/bin:/opt/50%%:/x"},
        NewPathCase{"AppendKeepsAParameter", "/opt/%5:/bin", {}, "/opt/%5;/bin;/x", "/opt/%5:/bin:/x"},
        NewPathCase{
            "DeleteKeepsTheRest", "/opt/%HOME%:/bin:/x", {{"HOME", "/home/al"}}, "/opt/%HOME%;/x;", "/opt/%HOME%:/x"},
        NewPathCase{"PathBringsItsEntriesAsTheyAre",
                    "/opt/%HOME%:/bin",
                    {{"HOME", "/home/al"}},
                    "/x;%PATH%",
                    "/x:/opt/%HOME%:/bin"},
        NewPathCase{"QuickEditSubstitutesOnlyTheTypedEntry",
                    "/a:/b%HOME%",
                    {{"HOME", "/home/al"}},
                    "/a;/b%HOME%;/c%HOME%",
                    "/a:/b%HOME%:/c/home/al"},
        NewPathCase{"CurrentEntryWithCarriageReturnIsCarried",
                    "/usr/bin:/odd\rname",
                    {},
                    "/usr/bin;/odd\rname;/x",
                    "/usr/bin:/odd\rname:/x"},
        NewPathCase{"SemicolonEntryNotCarriedIsNoBar", "/usr/bin:/a;b", {}, "/x;/y", "/x:/y"},
        NewPathCase{"EmptyEntriesGo", "/a::/b", {}, "/a;;/b;/c", "/a:/b:/c"},
        NewPathCase{"UnsetPath", std::nullopt, {}, ";/opt/x", "/opt/x"},
        NewPathCase{"SamePathIsNoChange", "/a:/b", {}, "/a;/b;", "unchanged"}),
    testing::case_name);

// Substitution must happen once in an entry's life. After the first run the entry holds "%HOME%"
// as plain text, and HOME is set throughout, so a second substitution would show as
// "/home/al/a/home/alb".
TEST(CommandProcessorOnPosix, AnEntryOfDoubleSignsIsAddedOnceAndThenCarriedAsItIs) {
  // tl /A "$HOME/a%%HOME%%b", then tl /A /y, then tl /D of the entry: each
  // run's result is the next run's PATH.
  const Environment environment = {{"HOME", "/home/al"}};
  // The doubled signs become single ones and the text between them is not looked up, although HOME
  // is set.
  std::string path = handed(posix_host("/usr/bin", environment), "/usr/bin;/home/al/a%%HOME%%b");
  EXPECT_EQ(path, "/usr/bin:/home/al/a%HOME%b");
  // The DOS form of the current PATH comes first, as an append writes it, so its entries are
  // recognised as current and left as they are; only "/y" is new.
  path = handed(posix_host(path, environment), dos_form_of_path(path, ShellForm::posix) + ";/y");
  EXPECT_EQ(path, "/usr/bin:/home/al/a%HOME%b:/y");
  // The deleted entry is simply absent from the text, and the empty entry after the last semicolon
  // is dropped.
  path = handed(posix_host(path, environment), "/usr/bin;/y;");
  EXPECT_EQ(path, "/usr/bin:/y");
}

TEST(CommandProcessorOnPosix, WarnsOfTheNewEntriesThatAreNotFoldersOnly) {
  // Both /gone and /new are missing from the folder set, but /gone is in the current PATH already
  // and so is not reported. /new comes twice in the new PATH and is named once.
  const NewPathOutcome outcome =
      carry_new_path(posix_host("/usr/bin:/gone:/bin", {}), "/usr/bin;/gone;/bin;/new;/opt/x;/new;/bin");
  EXPECT_EQ(outcome.not_folders, std::vector<std::string>{"/new"});
  EXPECT_EQ(not_folders_warning(outcome.not_folders),
            "tl: not directories in the new PATH: '/new'; tl --undo puts back the PATH from before");
  EXPECT_EQ(not_folders_warning({}), "");

  // A long list is cut: of /m0 to /m24 the first twenty are named, the last being /m19, and an
  // ellipsis stands for the other five. The advice about undo still follows.
  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back("/m" + std::to_string(i));
  const std::string line = not_folders_warning(many);
  EXPECT_NE(line.find("'/m19' ...; tl --undo"), std::string::npos) << line;
  EXPECT_EQ(line.find("/m20"), std::string::npos);
}

// The escape byte is shown as the text \x1B, so a terminal prints the name instead of acting on
// the sequence in it. The "[2J" after it is plain text and stays.
TEST(CommandProcessorOnPosix, ControlsOfAnEntryAreShownInTheWarning) {
  EXPECT_EQ(not_folders_warning({"/a\x1b[2Jb"}),
            "tl: not directories in the new PATH: '/a\\x1B[2Jb'; tl --undo puts back the PATH from before");
}

// --- cmd ---------------------------------------------------------------------

struct CmdCase {
  const char* name;
  Environment environment;
  // Whether the calling cmd would expand "!" itself; the same PATH "C:\A!B" is refused when it
  // would and set when it would not.
  bool delayed_expansion;
  // Owned strings rather than the views of NewPathCase, because the length cases build theirs at
  // run time and a view of such a temporary would dangle.
  std::string dos_path;
  std::string expected;
};

class CommandProcessorForCmd : public ::testing::TestWithParam<CmdCase> {};

// A caller whose code page has no place for bytes past ASCII.
CommandProcessorHost cmd_host(const Environment& environment, bool delayed_expansion) {
  // Starts from the POSIX host only to take over its folder check; the form, the current PATH and
  // the variables are all replaced below.
  CommandProcessorHost host = posix_host(std::nullopt, environment);
  host.form = ShellForm::cmd;
  // The second entry holds "%X%" as text. The variable PATH below must return the same string, so
  // that entries reached through "%PATH%" match the current ones and are kept without
  // substitution.
  host.current_path = "C:\\DOS;C:\\%X%";
  host.variable = [environment](const std::string& name) -> std::optional<std::string> {
    if (name == "PATH") return "C:\\DOS;C:\\%X%";
    const auto found = environment.find(name);
    // The explicit optional gives both branches one type; nullopt and a bare string have none in
    // common.
    return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  host.code_page_text = [](std::string_view text) -> std::optional<std::string> {
    // Plain char may be signed, so without the cast below a byte such as 0xE4 could compare as
    // negative and pass for ASCII.
    for (const char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return std::string(text);
  };
  host.delayed_expansion = delayed_expansion;
  return host;
}

TEST_P(CommandProcessorForCmd, HandsCmdOnlyWhatItCanSet) {
  const CmdCase& c = GetParam();
  EXPECT_EQ(handed(cmd_host(c.environment, c.delayed_expansion), c.dos_path), c.expected);
}

// Unlike the POSIX form, cmd keeps empty entries. With X set to Y, "C:\%X%" matches a current
// entry and stays, while the typed "C:\%X%\N" becomes "C:\Y\N". An ampersand is passed on as text,
// but a double quote is refused. The length limit is inclusive: 8100 characters are set and 8101
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandProcessorForCmd,
    ::testing::Values(
        CmdCase{"SemicolonsAndEmptyEntriesStay", {}, false, "C:\\A;;%PATH%", "C:\\A;;C:\\DOS;C:\\%X%"},
        CmdCase{
            "KeptEntryIsNotSubstituted", {{"X", "Y"}}, false, "C:\\DOS;C:\\%X%;C:\\%X%\\N", "C:\\DOS;C:\\%X%;C:\\Y\\N"},
        CmdCase{"AmpersandInAValueIsText", {{"B", "&echo PWNED"}}, false, "C:\\X%B%", "C:\\X&echo PWNED"},
        CmdCase{"DoubleQuote",
                {{"Q", "C:\\\"Q"}},
                false,
                "C:\\A;%Q%",
                "tl: PATH unchanged: the new PATH holds a double quote, which cmd cannot be handed safely"},
        CmdCase{"QuestionMarkWhereACharacterWasLost",
                {},
                false,
                "C:\\A?B",
                "tl: PATH unchanged: the new PATH holds \"?\" where a character was lost"},
        CmdCase{"BangUnderDelayedExpansion",
                {},
                true,
                "C:\\A!B",
                "tl: PATH unchanged: the new PATH holds \"!\", which delayed expansion here would change"},
        CmdCase{"BangWithoutDelayedExpansion", {}, false, "C:\\A!B", "C:\\A!B"},
        CmdCase{"CharacterTheCodePageLacks",
                {{"U", "C:\\\xE4\xB8\xAD"}},
                false,
                "C:\\A;%U%",
                "tl: PATH unchanged: the entry 'C:\\\xE4\xB8\xAD' of the new PATH holds a character that the "
                "console's code page cannot carry"},
        CmdCase{"LoneCarriageReturn",
                {{"V", "C:\\X\rY"}},
                false,
                "C:\\A;%V%",
                "tl: PATH unchanged: the entry 'C:\\X\\x0DY' of the new PATH holds a line end, which would split it"},
        CmdCase{"LongestPath", {}, false, std::string(8100, 'x'), std::string(8100, 'x')},
        CmdCase{"PastTheLongest",
                {},
                false,
                std::string(8101, 'x'),
                "tl: PATH unchanged: the new PATH is longer than the 8100 characters tl.cmd can set"},
        CmdCase{"Empty", {}, false, "%UNSET%", "tl: PATH unchanged: the new PATH would be empty"}),
    testing::case_name);

}  // namespace
}  // namespace tl
