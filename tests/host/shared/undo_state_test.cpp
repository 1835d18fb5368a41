/*
 * Checks the undo history of tl, held in one line of text that a shell's wrapper keeps between
 * runs. A change pushes a step with the PATH before and the PATH set; an undo decodes the line,
 * goes back one step or refuses with a question, and encodes what remains. The line may lean on a
 * copy of the newest PATH held beside it, so it must be read with the copy it was written with.
 * Shell plays the wrapper in the first tests; the later ones call the encoding directly.
 */
#include "host/shared/undo_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/case_names.h"

namespace tl {
namespace {

// A shell as the wrapper keeps it: its PATH, the undo line and the copy of
// the PATH it last set, which each run of tl is handed and may replace.
struct Shell {
  ShellPath path;
  std::string undo_line;
  // An empty string, not an absent one: this wrapper holds copies but has none yet. Without a
  // value the line would have to stand alone.
  KeptPath kept = std::string();

  // A change by tl to `set`, pushed onto the line as it stands, which
  // gives the line that reading it whole and writing it again gives.
  void change(std::string set) {
    // The new line is made twice, by encoding all of it again and by the shorter push, and both
    // must give the same bytes. This comes before kept and path change, as the old line is told
    // from the old copy and the step needs the PATH from before.
    UndoState state = decode_undo_state(undo_line, kept);
    const std::string whole = push_undo_step(state, UndoStep{path, set}, set);
    undo_line = push_onto_undo_line(undo_line, kept, UndoStep{path, set}, set);
    EXPECT_EQ(undo_line, whole);
    kept = set;
    path = std::move(set);
  }
  UndoOutcome undo() {
    UndoOutcome outcome = undo_one_step(decode_undo_state(undo_line, kept), path, ':');
    // Both take the restored PATH before the line is written, since the next run decodes it
    // against this new copy. On a refusal outcome.path is absent and they stay, yet the line is
    // still rewritten, for it now carries the question.
    if (outcome.path) path = kept = outcome.path;
    undo_line = encode_undo_state(outcome.state, kept);
    return outcome;
  }
};

TEST(Undo, ThreeChangesThenThreeUndosGiveBackTheStartExactly) {
  Shell shell{"/usr/bin:/bin", ""};
  shell.change("/usr/bin:/bin:/a");
  shell.change("/b:/usr/bin:/bin:/a");
  shell.change("/b:/usr/bin:/a");
  for (const char* back : {"/b:/usr/bin:/bin:/a", "/usr/bin:/bin:/a", "/usr/bin:/bin"}) {
    const UndoOutcome outcome = shell.undo();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(shell.path, back);
    EXPECT_EQ(outcome.message, std::string("tl: PATH restored: '") + back + "'");
  }
  const UndoOutcome nothing = shell.undo();
  EXPECT_EQ(nothing.exit_code, 1);
  EXPECT_EQ(nothing.message, "tl: nothing to undo");
  EXPECT_EQ(shell.path, "/usr/bin:/bin");
}

TEST(Undo, AChangeByHandIsNamedEntryByEntryAndLostOnlyWhenAskedAgain) {
  Shell shell{"/usr/bin:/bin", ""};
  shell.change("/usr/bin:/bin:/x");
  // The step set /usr/bin:/bin:/x, so /mine and /also*mine are the entries a return would lose;
  // /mine stands here twice but is named once.
  shell.path = "/mine:/usr/bin:/bin:/x:/also*mine:/mine";  // module load, direnv, by hand

  const UndoOutcome refused = shell.undo();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_FALSE(refused.path);
  EXPECT_EQ(refused.message,
            "tl: PATH not restored: it was changed after tl set it, and undo would lose '/mine' '/also*mine'; "
            "tl --undo again restores it all the same");
  EXPECT_EQ(shell.path, "/mine:/usr/bin:/bin:/x:/also*mine:/mine");

  // The refusal wrote this PATH into the line as the one asked about. It is still the same, so the
  // second request counts as consent.
  const UndoOutcome again = shell.undo();
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(shell.path, "/usr/bin:/bin");
}

TEST(Undo, AskedAgainAfterTheShellChangedOnceMoreAsksAgain) {
  Shell shell{"/usr/bin", ""};
  shell.change("/usr/bin:/x");
  shell.path = "/usr/bin:/x:/m1";
  EXPECT_EQ(shell.undo().exit_code, 1);
  // The question was about the PATH with /m1 alone. Now it differs, so asking again does not count
  // as consent, and both entries are named.
  shell.path = "/usr/bin:/x:/m1:/m2";
  const UndoOutcome outcome = shell.undo();
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.message.find("lose '/m1' '/m2'"), std::string::npos) << outcome.message;
}

TEST(Undo, EachStepKeepsTheRuleForAChangeByHandBetweenTwoChanges) {
  Shell shell{"/usr/bin", ""};
  shell.change("/usr/bin:/a");
  shell.path = "/usr/bin:/a:/hand";
  shell.change("/usr/bin:/a:/hand:/b");
  EXPECT_EQ(shell.undo().exit_code, 0);
  EXPECT_EQ(shell.path, "/usr/bin:/a:/hand");
  // The second step recorded /hand in the PATH before it, so undoing that step brings /hand back.
  // The first step had set /usr/bin:/a without it, and its check finds the entry about to be lost.
  const UndoOutcome refused = shell.undo();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.message.find("lose '/hand';"), std::string::npos) << refused.message;
  EXPECT_EQ(shell.undo().exit_code, 0);
  EXPECT_EQ(shell.path, "/usr/bin");
}

TEST(Undo, AnEntryRemovedByHandIsSaidInWords) {
  Shell shell{"/usr/bin:/bin", ""};
  shell.change("/usr/bin:/bin:/x");
  shell.path = "/bin:/x";
  EXPECT_NE(shell.undo().message.find("undo would lose the entries removed or moved since;"), std::string::npos);
}

TEST(Undo, APathBeforeThatTheWrapperCannotSetDropsTheStep) {
  for (const ShellPath& before : {ShellPath(), ShellPath(""), ShellPath("/a\n/b")}) {
    Shell shell{before, ""};
    shell.change("/x");
    const UndoOutcome outcome = shell.undo();
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_FALSE(outcome.path);
    EXPECT_TRUE(outcome.state.steps.empty());
    EXPECT_NE(outcome.message.find("tl: PATH not restored: "), std::string::npos);
  }
}

TEST(UndoState, KeepsEveryByteOfAPathInOneLineThatNoShellMakesAnythingOf) {
  UndoState state;
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  state.steps = {UndoStep{std::nullopt, "/a b:/c%41"}, UndoStep{"", every_byte}, UndoStep{"/\\x", "="}};
  // This is a question about an unset PATH: the outer optional has a value and the inner one has
  // none. A plain std::nullopt would mean no question.
  state.asked = ShellPath();
  const std::string line = encode_undo_state(state);
  // The backslash, semicolon, quotes and dollar sign are missing here, so a path that holds them
  // must be escaped. The percent sign begins an escape and needs one itself, or /c%41 would come
  // back as /cA.
  const std::string_view inert = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:=@~% ?";
  for (const char c : line) EXPECT_NE(inert.find(c), std::string_view::npos) << static_cast<int>(c);
  EXPECT_EQ(decode_undo_state(line), state);

  state.asked = ShellPath("/q");
  EXPECT_EQ(decode_undo_state(encode_undo_state(state)), state);
}

struct MalformedCase {
  const char* name;
  std::string line;
};

class UndoStateMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(UndoStateMalformed, CountsAsNoSteps) { EXPECT_EQ(decode_undo_state(GetParam().line), UndoState{}); }

// In a tlu2 line the first path is written whole, and a later one may be told from the path before
// it by two counts, the entries kept from its front and from its end, with new ones after an
// equals sign. From /a:/b, 1,0 gives /a, while 3,0 and 2,1 both ask for three of two entries and
// 0,0 leaves none. A huge count must not wrap round to a small one.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoStateMalformed,
    ::testing::Values(
        MalformedCase{"Empty", ""}, MalformedCase{"OtherMark", "tlu3 =/a =/b"}, MalformedCase{"HalfAStep", "tlu1 =/a"},
        MalformedCase{"UnsetPathSet", "tlu1 =/a -"}, MalformedCase{"BadEscape", "tlu1 =/a%4 =/b"},
        MalformedCase{"LowerCaseEscape", "tlu1 =%4a =/b"}, MalformedCase{"RawControl", "tlu1 =/a\x01 =/b"},
        MalformedCase{"TwoBlanks", "tlu1  =/a =/b"},
        MalformedCase{"SomethingAfterTheQuestion", "tlu1 =/a =/b ?=/c =/d"},
        MalformedCase{"UnknownKind", "tlu1 +/a =/b"}, MalformedCase{"NoSeparator", "tlu2 =/a =/b"},
        MalformedCase{"LongSeparator", "tlu2 :: =/a =/b"}, MalformedCase{"Truncated", "tlu2 : =/a:/b 1,0 1,0=/c"},
        MalformedCase{"NewestToldFromNothing", "tlu2 : 1,0 =/a"}, MalformedCase{"NewestSetAsTheSame", "tlu2 : . =/a"},
        MalformedCase{"ABeforeAsTheSetAfter", "tlu2 : =/a ~"}, MalformedCase{"HeadPastTheEntries", "tlu2 : =/a:/b 3,0"},
        MalformedCase{"HeadAndTailPastTheEntries", "tlu2 : =/a:/b 2,1"},
        MalformedCase{"NoEntryLeft", "tlu2 : =/a:/b 0,0"},
        MalformedCase{"HugeCount", "tlu2 : =/a:/b 99999999999999999999,0"},
        MalformedCase{"NegativeCount", "tlu2 : =/a:/b -1,0"}, MalformedCase{"NoComma", "tlu2 : =/a:/b 1"},
        MalformedCase{"NotACount", "tlu2 : =/a:/b 1,x"}, MalformedCase{"ToldFromAnUnsetPath", "tlu2 : =/a - 0,0=/b -"},
        MalformedCase{"BadEscapeInTheEntries", "tlu2 : =/a:/b 1,0=%4"},
        MalformedCase{"UnsetPathSetInTheChain", "tlu2 : =/a 0,0=/b - -"},
        MalformedCase{"QuestionWithoutPath", "tlu2 : =/a:/b 1,0 ?"},
        MalformedCase{"TwoAfterTheQuestion", "tlu2 : =/a:/b 1,0 ? . ."}),
    testing::case_name);

TEST(UndoState, KeepsTheNewestStepsWithinItsBounds) {
  UndoState state;
  for (int i = 0; i < 20; ++i) push_undo_step(state, UndoStep{"/p" + std::to_string(i), "/p" + std::to_string(i + 1)});
  ASSERT_EQ(state.steps.size(), undo_depth);
  // The pushes lead from /p0 to /p20; with sixteen of the twenty steps kept, the oldest four go
  // and the first one left starts at /p4.
  EXPECT_EQ(state.steps.front().before, "/p4");
  EXPECT_EQ(state.steps.back().set, "/p20");

  // Steps of 20 KiB each, no PATH of one the same as another's, so that the
  // line cannot tell one from the next: three fit in 64 KiB, not four.
  const std::string long_path(10 * 1024, 'x');
  UndoState long_state;
  for (int i = 0; i < 5; ++i)
    push_undo_step(long_state, UndoStep{long_path + std::to_string(i), long_path + "set" + std::to_string(i)});
  EXPECT_LE(encode_undo_state(long_state).size(), longest_undo_state);
  ASSERT_EQ(long_state.steps.size(), 3u);
  EXPECT_EQ(long_state.steps.front().before, long_path + "2");

  // One step past the bound alone is not kept.
  UndoState huge;
  push_undo_step(huge, UndoStep{std::string(40 * 1024, 'y'), std::string(40 * 1024, 'z')});
  EXPECT_TRUE(huge.steps.empty());
}

struct RoundTripCase {
  const char* name;
  UndoState state;
};

class UndoStateRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// With no copy of the PATH beside the line (tl.cmd), and beside the copy
// a wrapper may hold: none yet, the newest PATH set, or another one.
TEST_P(UndoStateRoundTrip, GivesBackEveryPathExactly) {
  const UndoState& state = GetParam().state;
  std::vector<KeptPath> copies = {std::nullopt, std::string(), std::string("/elsewhere:/a")};
  if (!state.steps.empty()) copies.push_back(state.steps.back().set);
  for (const KeptPath& kept : copies) {
    const std::string line = encode_undo_state(state, kept);
    EXPECT_EQ(decode_undo_state(line, kept), state) << line;
    EXPECT_EQ(undo_state_asks(line), state.asked.has_value()) << line;
  }
}

UndoState steps(std::vector<UndoStep> oldest_first, std::optional<ShellPath> asked = std::nullopt) {
  return UndoState{std::move(oldest_first), std::move(asked)};
}

// The shapes differ in what one path shares with the next. In AddedAtTheEnd the second step starts
// from the PATH the first one set; in AChangeByHandBetweenSteps it starts from another, which the
// line has to tell as well. Empty entries count, so :: and : must stay apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoStateRoundTrip,
    ::testing::Values(
        RoundTripCase{"AddedAtTheEnd",
                      steps({{"/usr/bin:/bin", "/usr/bin:/bin:/a"}, {"/usr/bin:/bin:/a", "/usr/bin:/bin:/a:/b"}})},
        RoundTripCase{"AddedAtTheStart", steps({{"/usr/bin:/bin", "/a:/usr/bin:/bin"}})},
        RoundTripCase{"DeletedInTheMiddle", steps({{"/a:/b:/c:/d", "/a:/d"}, {"/a:/d", "/a:/b:/d"}})},
        RoundTripCase{"AMenuChoiceSharingNothing", steps({{"/a:/b", "/x:/y:/z"}, {"/x:/y:/z", "/q"}})},
        RoundTripCase{"AChangeByHandBetweenSteps", steps({{"/a", "/a:/b"}, {"/a:/b:/hand", "/a:/b:/hand:/c"}})},
        RoundTripCase{"ThePathPutBackByHandBeforeTheSameChange",
                      steps({{"/a", "/a:/b"}, {"/a", "/a:/b"}, {"/a", "/a:/b"}})},
        RoundTripCase{"NoChangeAtAll", steps({{"/a", "/a"}, {"/a", "/a"}})},
        RoundTripCase{"RepeatedEntries", steps({{"/a:/a:/a", "/a:/a"}, {"/a:/a", "/a:/a:/a:/a"}})},
        RoundTripCase{"UnsetBefore", steps({{std::nullopt, "/a"}, {"/a", "/b"}}, ShellPath())},
        RoundTripCase{"EmptyBeforeAndSet", steps({{"", "/a"}, {"/a", ""}, {"", ":"}})},
        RoundTripCase{"EmptyEntriesAndATrailingSeparator",
                      steps({{"/a::/b:", "/a::/b::/c"}, {"/a::/b::/c", ":/a::/b::/c:"}, {"::", ":"}, {":", "::"}})},
        RoundTripCase{"BlanksPercentAndNonAscii",
                      steps({{"/my dir:/100%:/caf\xC3\xA9:/%41", "/my dir:/caf\xC3\xA9:/%41:/new dir"}})},
        RoundTripCase{"WindowsPaths", steps({{"C:\\Windows;C:\\bin", "C:\\Windows;C:\\bin;D:\\x y"},
                                             {"C:\\Windows;C:\\bin;D:\\x y", "C:\\Windows;D:\\x y"}})},
        RoundTripCase{"BothSeparators", steps({{"/a:/b;/c", "/a:/b;/c:/d"}, {"/x;/y", "/x;/y;/z"}})},
        RoundTripCase{"AskedAboutAChangedPath", steps({{"/a", "/a:/b"}}, ShellPath("/mine:/a:/b"))},
        RoundTripCase{"AskedWithNoStepLeft", steps({}, ShellPath("/q"))}),
    testing::case_name);

TEST(UndoState, SixteenChangesToAPathOfOneKibibyteTakeLittleMoreThanThePath) {
  std::string start = "/usr/bin";
  while (start.size() < 1024 - 16 * 8) start += ":/opt/tool" + std::to_string(start.size());
  // One change after another, and the same change each time to a PATH set
  // again by hand, as a script might.
  UndoState one_after_another;
  UndoState from_the_same;
  std::string path = start;
  for (int i = 0; i < 16; ++i) {
    // Adding 10 keeps the number at two digits, so each change adds 6 bytes and sixteen add 96,
    // within the 128 left free above.
    const std::string added = ":/a/" + std::to_string(i + 10);
    push_undo_step(one_after_another, UndoStep{path, path + added});
    path += added;
    push_undo_step(from_the_same, UndoStep{start, start + ":/a/new"});
  }
  ASSERT_LE(path.size(), 1024u);
  for (const UndoState& state : {one_after_another, from_the_same}) {
    ASSERT_EQ(state.steps.size(), undo_depth);
    const std::string line = encode_undo_state(state);
    // 1229 is a fifth more than 1024. Written out in full, sixteen steps would be 32 paths of
    // about 900 bytes or more, so this holds only if paths are told from one another.
    EXPECT_LT(line.size(), 1229u) << line;
    EXPECT_EQ(decode_undo_state(line), state);
  }
}

TEST(UndoState, TheWrappersCopyOfThePathKeepsItOutOfTheLine) {
  std::string long_path = "/usr/bin";
  while (long_path.size() < 32 * 1024) long_path += ":/opt/tool" + std::to_string(long_path.size());
  const std::string added = long_path + ":/a";
  const UndoState state = steps({{long_path, added}});
  const std::string line = encode_undo_state(state, added);
  // The dot stands for the copy, the newest PATH set. The PATH before it is that one's first
  // entries without /a, and their number is the separators plus one: /usr/bin:/opt/tool8 has one
  // colon and would give 2,0.
  EXPECT_EQ(line, "tlu3 : . " + std::to_string(std::count(long_path.begin(), long_path.end(), ':') + 1) + ",0");
  EXPECT_EQ(decode_undo_state(line, added), state);
  EXPECT_EQ(decode_undo_state(line), UndoState{}) << "told from a copy, the line needs it";

  // One step of 40 KiB each side goes past the bound on its own, but not
  // when the copy stands for the PATH it set.
  const UndoStep huge{std::string(40 * 1024, 'y'), std::string(40 * 1024, 'z')};
  UndoState beside_the_copy;
  push_undo_step(beside_the_copy, huge, huge.set);
  EXPECT_EQ(beside_the_copy.steps.size(), 1u);
}

TEST(UndoState, AChangePushedOntoTheLineKeepsItsBoundsAndReadsAnyOtherLineWhole) {
  // The same steps as reading the line whole gives (a line that tl did not
  // write may tell a PATH another way than tl would).
  const auto pushed_as_whole = [](std::string_view line, const KeptPath& kept, const UndoStep& step) {
    UndoState state = decode_undo_state(line, kept);
    const std::string whole = push_undo_step(state, step, step.set);
    const std::string pushed = push_onto_undo_line(line, kept, step, step.set);
    // Steps are compared, not text, and the pushed line is decoded with step.set since that is the
    // copy the wrapper holds from now on.
    EXPECT_EQ(decode_undo_state(pushed, step.set), state) << line << " gave " << pushed;
    return pushed;
  };
  // Past sixteen steps, and past 64 KiB, the oldest go.
  std::string line;
  KeptPath kept = std::string();
  std::string path = "/usr/bin";
  for (int i = 0; i < 20; ++i) {
    const std::string set = path + ":/" + std::string(i < 17 ? 8 : 20000, 'a' + i);
    line = pushed_as_whole(line, kept, UndoStep{path, set});
    kept = path = set;
  }
  EXPECT_LE(line.size(), longest_undo_state);
  // A step too long for the bound on its own, a question, another form, a
  // copy that does not match, and words out of form.
  pushed_as_whole(line, kept, UndoStep{std::string(70000, 'x'), "/b"});
  // Each line meets a copy of /a:/b and then the change to /a:/b:/c. In tlu3 : . 1,0 the newest
  // step set /a:/b and began from its first entry, /a. Where the line cannot be read, the pushed
  // step is the only one.
  for (const std::string_view other :
       {"tlu3 : . 1,0 ? 1,0=/mine", "tlu2 : =/a:/b 1,0", "tlu1 =/a =/a:/b", "tlu3 %3B . 1,0", "tlu3 : . 1,0 9,9",
        "tlu3 : . 1,0 1,x", "tlu3 : . 1,0 =%4", "tlu3 : =/a:/b 5,0", "tlu3 : . 1,0 ~ 1,0", "tlu3 : . 1,0 - 1,0",
        "tlu3 : . - 0,0=/x 1,0", "tlu3 : . - ? 1,0/b", "", "tlu3"})
    pushed_as_whole(other, std::string("/a:/b"), UndoStep{"/a:/b", "/a:/b:/c"});
}

TEST(UndoState, ALineOfTheFormBeforeIsStillRead) {
  // Here each step is written in full, oldest first, as before and set: /a to /a:/b, then from an
  // unset PATH, the minus sign, to one blank, written %20. The path after the question mark is the
  // one asked about.
  const UndoState state = decode_undo_state("tlu1 =/a =/a:/b - =%20 ? =/a:/b:/c");
  EXPECT_EQ(state, steps({{"/a", "/a:/b"}, {std::nullopt, " "}}, ShellPath("/a:/b:/c")));
}

TEST(UndoState, AChangeForgetsAnUndosQuestion) {
  UndoState state;
  state.asked = ShellPath("/x");
  push_undo_step(state, UndoStep{"/a", "/b"});
  // The question was about undoing an older step. Left in place, it could pass for consent to
  // losing entries when the new step is undone.
  EXPECT_FALSE(state.asked);
}

}  // namespace
}  // namespace tl
