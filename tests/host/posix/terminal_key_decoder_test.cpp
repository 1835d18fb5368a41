#include "host/posix/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/case_names.h"

namespace tl {
namespace {

// All the keys a run of bytes gives, once the input has gone quiet.
std::vector<KeyCode> keys_of(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  std::vector<KeyCode> keys;
  for (bool idle : {false, true})
    while (auto input = decoder.next(idle))
      if (input->kind == TerminalInput::Kind::Key) keys.push_back(input->key);
  return keys;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  KeyCode key;
};

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, DecodeToTheBiosKey) { EXPECT_EQ(keys_of(GetParam().bytes), std::vector<KeyCode>{GetParam().key}); }

INSTANTIATE_TEST_SUITE_P(
    EveryForm, TerminalKeys,
    ::testing::Values(KeyCase{"SmallA", "a", 0x1E61}, KeyCase{"CapitalA", "A", 0x1E41}, KeyCase{"Space", " ", 0x3920},
                      KeyCase{"Backslash", "\\", 0x2B5C}, KeyCase{"Tilde", "~", 0x297E}, KeyCase{"Digit", "1", 0x0231},
                      KeyCase{"Semicolon", ";", 0x273B}, KeyCase{"CarriageReturnIsEnter", "\r", key::Enter},
                      KeyCase{"LineFeedIsCtrlEnter", "\n", key::CtrlEnter}, KeyCase{"Tab", "\t", key::Tab},
                      KeyCase{"ShiftTab", "\x1b[Z", key::ShiftTab}, KeyCase{"DelIsBackspace", "\x7f", key::Backspace},
                      KeyCase{"CtrlHIsCtrlBackspace", "\x08", key::CtrlBackspace}, KeyCase{"CtrlR", "\x12", key::CtrlR},
                      KeyCase{"CtrlT", "\x14", key::CtrlT}, KeyCase{"CtrlU", "\x15", key::CtrlU},
                      KeyCase{"CtrlY", "\x19", key::CtrlY}, KeyCase{"LoneEsc", "\x1b", key::Esc},
                      // F1-F4 in SS3 and CSI forms, F5-F10, the Linux console's forms.
                      KeyCase{"F1Ss3", "\x1bOP", key::F1}, KeyCase{"F1Csi", "\x1b[11~", key::F1},
                      KeyCase{"F1LinuxConsole", "\x1b[[A", key::F1}, KeyCase{"F4Ss3", "\x1bOS", 0x3E00},
                      KeyCase{"F5", "\x1b[15~", 0x3F00}, KeyCase{"F10", "\x1b[21~", key::F10},
                      KeyCase{"CtrlF1", "\x1b[1;5P", 0x5E00}, KeyCase{"F12", "\x1b[24~", 0x8600},
                      // Cursor keys: CSI and SS3, "1~" and "H" forms, the ";5" modifier.
                      KeyCase{"UpCsi", "\x1b[A", key::Up}, KeyCase{"UpSs3", "\x1bOA", key::Up},
                      KeyCase{"Down", "\x1b[B", key::Down}, KeyCase{"Right", "\x1b[C", key::Right},
                      KeyCase{"Left", "\x1b[D", key::Left}, KeyCase{"HomeCsi", "\x1b[H", key::Home},
                      KeyCase{"HomeSs3", "\x1bOH", key::Home}, KeyCase{"HomeTilde1", "\x1b[1~", key::Home},
                      KeyCase{"HomeTilde7", "\x1b[7~", key::Home}, KeyCase{"EndCsi", "\x1b[F", key::End},
                      KeyCase{"EndSs3", "\x1bOF", key::End}, KeyCase{"EndTilde4", "\x1b[4~", key::End},
                      KeyCase{"EndTilde8", "\x1b[8~", key::End}, KeyCase{"PgUp", "\x1b[5~", key::PgUp},
                      KeyCase{"PgDn", "\x1b[6~", key::PgDn}, KeyCase{"Ins", "\x1b[2~", key::Ins},
                      KeyCase{"Del", "\x1b[3~", key::Del}, KeyCase{"CtrlLeft", "\x1b[1;5D", key::CtrlLeft},
                      KeyCase{"CtrlRight", "\x1b[1;5C", key::CtrlRight},
                      KeyCase{"CtrlHome", "\x1b[1;5H", key::CtrlHome}, KeyCase{"CtrlEnd", "\x1b[1;5F", key::CtrlEnd},
                      KeyCase{"ShiftUpIsUp", "\x1b[1;2A", key::Up}, KeyCase{"CtrlPgUp", "\x1b[5;5~", key::CtrlPgUp},
                      // A code page 437 letter typed as UTF-8.
                      KeyCase{"Utf8LetterInCodePage437", "\xc3\xa9", 0x0082}),
    testing::case_name);

TEST(TerminalKeyDecoding, LoneEscWaitsForTheInputToGoQuiet) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_FALSE(decoder.next(false)) << "the rest of a sequence may still come";
  EXPECT_TRUE(decoder.incomplete());
  const auto esc = decoder.next(true);
  ASSERT_TRUE(esc);
  EXPECT_EQ(esc->key, key::Esc);
  EXPECT_FALSE(decoder.incomplete());
}

TEST(TerminalKeyDecoding, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  decoder.feed("\x1b[");
  EXPECT_FALSE(decoder.next(false));
  decoder.feed("1;5");
  EXPECT_FALSE(decoder.next(false));
  decoder.feed("C");
  EXPECT_EQ(decoder.next(false)->key, key::CtrlRight);
}

TEST(TerminalKeyDecoding, EscNeverEatsTheNextKey) {
  EXPECT_EQ(keys_of("\x1bx"), (std::vector<KeyCode>{key::Esc, 0x2D78}));
  EXPECT_EQ(keys_of("\x1b\x1b"), (std::vector<KeyCode>{key::Esc, key::Esc}));
  EXPECT_EQ(keys_of("\x1b\r"), (std::vector<KeyCode>{key::Esc, key::Enter}));
}

TEST(TerminalKeyDecoding, UnknownOrBrokenSequencesAreDroppedWhole) {
  EXPECT_EQ(keys_of("\x1b[99~a"), std::vector<KeyCode>{0x1E61});
  EXPECT_EQ(keys_of("\x1b[?1;2cb"), std::vector<KeyCode>{0x3062}) << "a terminal's reply";
  EXPECT_EQ(keys_of("\x1b[I\x1b[O"), std::vector<KeyCode>{}) << "focus reports";
  EXPECT_EQ(keys_of("\x1b[200~"), std::vector<KeyCode>{});
  EXPECT_EQ(keys_of("\x1b[1;5"), std::vector<KeyCode>{}) << "cut off by the quiet";
  EXPECT_EQ(keys_of("\x1b[" + std::string(200, '1') + "~z"), std::vector<KeyCode>{0x2C7A});
  EXPECT_EQ(keys_of("\xff\xc3z"), std::vector<KeyCode>{0x2C7A}) << "bytes that are no UTF-8";
  EXPECT_EQ(keys_of("\xe2\x82\xac"), std::vector<KeyCode>{}) << "a character code page 437 lacks";
}

TEST(TerminalKeyDecoding, MouseReports) {
  KeyDecoder decoder;
  decoder.feed("\x1b[<35;41;13M\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;1;1m\x1b[<64;1;1M\x1b[<1;3;3m");
  auto motion = decoder.next(false);
  ASSERT_TRUE(motion);
  EXPECT_EQ(motion->kind, TerminalInput::Kind::Pointer);
  EXPECT_EQ(motion->row, 12);
  EXPECT_EQ(motion->column, 40);
  EXPECT_EQ(decoder.next(false)->kind, TerminalInput::Kind::Pointer) << "a press moves the pointer only";
  auto left = decoder.next(false);
  EXPECT_EQ(left->kind, TerminalInput::Kind::Release);
  EXPECT_EQ(left->button, 0);
  auto right = decoder.next(false);
  EXPECT_EQ(right->kind, TerminalInput::Kind::Release);
  EXPECT_EQ(right->button, 1);
  EXPECT_FALSE(decoder.next(false)) << "wheel and middle button give nothing";
  EXPECT_EQ(keys_of("\x1b[<0;0;0M\x1b[<1;2Mq"), std::vector<KeyCode>{0x1071}) << "malformed reports";
}

TEST(EscapeDelay, IsESCDELAYInMillisecondsOrTheDefault) {
  const struct {
    const char* value;
    int delay;
  } cases[] = {
      {nullptr, default_escape_delay_ms},
      {"", default_escape_delay_ms},
      {"250", 250},
      {"0", 0},
      {"10000", 10000},
      {"99999999999", longest_escape_delay_ms},
      {"-5", default_escape_delay_ms},
      {"25ms", default_escape_delay_ms},
      {" 25", default_escape_delay_ms},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_delay_ms(c.value), c.delay) << (c.value ? c.value : "unset");
}

}  // namespace
}  // namespace tl
