// tl.cmd's side of the hand-off: the arguments out of cmd's echo, the undo
// state in the form cmd leaves alone, the answer's lines, and the file.

#include "host/windows/cmd_handoff.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/shared/handoff.h"
#include "host/shared/undo_state.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

namespace fs = std::filesystem;

TEST(CmdHandOff, ArgumentsComeOutOfTheEchoExactly) {
  const struct {
    std::string echo;
    std::optional<std::string> arguments;
  } cases[] = {
      // The echo as cmd.exe writes it: a blank line, then the prompt and the
      // REM, with or without the FOR body's parentheses.
      {"\r\n>rem #/A C:\\R&D# \r\n", "/A C:\\R&D"},
      {"\r\n>(rem #\"C:\\R&echo PWNED>pwned.txt\" x^|y# )\r\n", "\"C:\\R&echo PWNED>pwned.txt\" x^|y"},
      {">rem #C:\\#1#2# \r\n", "C:\\#1#2"},
      {">rem ## \r\n", ""},
      {"rem #one# \r\nrem #two# \r\n", "two"},
      // Wine's cmd writes nothing; a file that holds no REM is no echo.
      {"", std::nullopt},
      {"PATH?C:\\X\r\n", std::nullopt},
      {">rem #cut", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(echoed_arguments(c.echo), c.arguments) << c.echo;
}

TEST(CmdHandOff, UndoStateKeepsEveryByteAndNothingCmdWouldTake) {
  std::string every;
  for (int byte = 1; byte < 256; ++byte) every += static_cast<char>(byte);
  UndoState state;
  state.steps.push_back(UndoStep{every, "C:\\X;" + every});
  state.asked = ShellPath{"%PATH%!\"#"};
  const std::string kept = state_for_cmd(encode_undo_state(state));
  EXPECT_EQ(kept.find_first_of("%!\""), std::string::npos) << kept;
  EXPECT_EQ(decode_undo_state(state_from_cmd(kept)), state);
  // Whatever the state's form, "#", "!" and a double quote come back.
  EXPECT_EQ(decode_undo_state(state_from_cmd(state_for_cmd("tlu1 =#!\" =x"))).steps.size(),
            decode_undo_state("tlu1 =#!\" =x").steps.size());
}

TEST(CmdHandOff, AnswerLinesNameWhatTlCmdSets) {
  EXPECT_EQ(answer_for_cmd(""), "") << "no answer: the PATH and the state stay";
  EXPECT_EQ(answer_for_cmd(handoff_answer(std::string("C:\\X;C:\\100%"), "tlu1")),
            "PATH?C:\\X;C:\\100%\r\ntl_undo?tlu1\r\n");
  EXPECT_EQ(answer_for_cmd(handoff_answer(std::nullopt, "tlu1 ? =C:%5C")), "tl_undo?tlu1 ? =C:#5C\r\n")
      << "the PATH stays: no line for it";
}

// cmd's line `set "TRELVANE_UNDO=..."` holds 8,191 characters: the oldest
// changes go first, the newest stays as it was.
TEST(CmdHandOff, UndoStateTooLongForCmdLosesItsOldestSteps) {
  UndoState state;
  for (int step = 0; step < 4; ++step)
    state.steps.push_back(
        UndoStep{std::string(1000, static_cast<char>('a' + step)), std::string(1000, static_cast<char>('z' - step))});
  const std::string answer = answer_for_cmd(handoff_answer(std::nullopt, encode_undo_state(state)), 4500);
  constexpr std::string_view mark = "tl_undo?";
  ASSERT_EQ(answer.compare(0, mark.size(), mark), 0) << answer;
  const std::string kept = answer.substr(mark.size(), answer.size() - mark.size() - 2);
  EXPECT_LE(kept.size(), 4500u);
  const UndoState left = decode_undo_state(state_from_cmd(kept));
  ASSERT_EQ(left.steps.size(), 2u);
  EXPECT_EQ(left.steps[0], state.steps[2]);
  EXPECT_EQ(left.steps[1], state.steps[3]);
}

// The file tl.cmd made for the run: what its echo left goes at once, the
// answer replaces what was there; a folder or a missing file is refused.
TEST(CmdHandOff, FileIsEmptiedAndAnswered) {
  VirtualMachine vm;
  const fs::path folder = vm.drive_path("run");
  fs::create_directories(folder / "a folder");
  const fs::path file = folder / "answer";
  std::ofstream(file, std::ios::binary) << "\r\n>rem #/A C:\\X# \r\n";
  const auto slurp = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  FileFault fault;
  auto handoff = open_handoff_file(file, fault);
  ASSERT_TRUE(handoff) << fault.reason;
  EXPECT_EQ(slurp(), "");
  ASSERT_TRUE(handoff->write_answer(handoff_answer(std::string("C:\\LONGER;C:\\X"), "tlu1"), fault));
  ASSERT_TRUE(handoff->write_answer(handoff_answer(std::string("C:\\X"), "tlu1"), fault));
  handoff.reset();
  EXPECT_EQ(slurp(), "PATH?C:\\X\r\ntl_undo?tlu1\r\n");

  EXPECT_FALSE(open_handoff_file(folder / "missing", fault));
  EXPECT_FALSE(open_handoff_file(folder / "a folder", fault));
}

}  // namespace
}  // namespace tl
