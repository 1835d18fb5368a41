/*
 * Checks how one key press, given as a scan code, a character and the shift keys held, becomes the
 * 16-bit key code of BIOS INT 16h, or none. A table of strokes runs through keystroke_code(), and
 * a second test asks extended_key_code() directly about keys that give no character, where the
 * held keys choose the code.
 */
#include "host/shared/keystroke.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

struct StrokeCase {
  const char* what;
  Keystroke stroke;
  // Empty when the stroke gives the program no key, as for Shift alone.
  std::optional<KeyCode> key;
};

class BiosKeystrokes : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(BiosKeystrokes, GiveTheKeyCodeOfInt16h) { EXPECT_EQ(keystroke_code(GetParam().stroke), GetParam().key); }

constexpr int shift = shift_held;
constexpr int ctrl = ctrl_held;
constexpr int alt = alt_held;

// The high byte of a code is the scan code and the low byte the character: a is scan 0x1E and
// 0x61, so 0x1E61. Function keys have zero for a character and a scan code that depends on the
// keys held, so Ctrl+F5 is 0x6200 and not 0x3F00. Characters go through code page 437, where e
// acute is 0x82. A pasted x without a scan code is given 0x2D, that of its key, but a pasted e
// acute keeps zero.
INSTANTIATE_TEST_SUITE_P(
    KeysTheScreensUse, BiosKeystrokes,
    ::testing::Values(
        StrokeCase{"a", {0x1E, U'a', 0}, 0x1E61}, StrokeCase{"A", {0x1E, U'A', shift}, 0x1E41},
        StrokeCase{"space", {0x39, U' ', 0}, key::Space}, StrokeCase{"Enter", {0x1C, U'\r', 0}, key::Enter},
        StrokeCase{"Ctrl+Enter", {0x1C, U'\n', ctrl}, key::CtrlEnter},
        StrokeCase{"Backspace", {0x0E, U'\b', 0}, key::Backspace},
        StrokeCase{"Ctrl+Backspace", {0x0E, 0x7F, ctrl}, key::CtrlBackspace},
        StrokeCase{"Tab", {0x0F, U'\t', 0}, key::Tab}, StrokeCase{"Shift+Tab", {0x0F, U'\t', shift}, key::ShiftTab},
        StrokeCase{"Esc", {0x01, 0x1B, 0}, key::Esc},
        StrokeCase{"Esc without its character, as wine gives it", {0x01, 0, 0}, key::Esc},
        StrokeCase{"Enter without its character", {0x1C, 0, 0}, key::Enter},
        StrokeCase{"Ctrl+Y", {0x15, 0x19, ctrl}, key::CtrlY}, StrokeCase{"Ctrl+2", {0x03, 0, ctrl}, KeyCode{0x0300}},
        StrokeCase{"F1", {0x3B, 0, 0}, key::F1}, StrokeCase{"F10", {0x44, 0, 0}, key::F10},
        StrokeCase{"Shift+F1", {0x3B, 0, shift}, KeyCode{0x5400}},
        StrokeCase{"Ctrl+F5", {0x3F, 0, ctrl}, KeyCode{0x6200}}, StrokeCase{"Alt+F10", {0x44, 0, alt}, KeyCode{0x7100}},
        StrokeCase{"F11", {0x57, 0, 0}, KeyCode{0x8500}}, StrokeCase{"Ctrl+F12", {0x58, 0, ctrl}, KeyCode{0x8A00}},
        StrokeCase{"Up", {0x48, 0, 0}, key::Up}, StrokeCase{"Shift+Down", {0x50, 0, shift}, key::Down},
        StrokeCase{"Ctrl+Left", {0x4B, 0, ctrl}, key::CtrlLeft},
        StrokeCase{"Ctrl+Home", {0x47, 0, ctrl}, key::CtrlHome}, StrokeCase{"PgDn", {0x51, 0, 0}, key::PgDn},
        StrokeCase{"Alt+Del", {0x53, 0, alt}, KeyCode{0xA300}},
        // The keypad with NumLock on gives its digit, with the key's scan code.
        StrokeCase{"keypad 8", {0x48, U'8', 0}, KeyCode{0x4838}},
        StrokeCase{"Alt+A", {0x1E, U'a', alt}, KeyCode{0x1E00}},
        StrokeCase{"Alt+1", {0x02, U'1', alt}, KeyCode{0x7800}}, StrokeCase{"Alt+=", {0x0D, 0, alt}, KeyCode{0x8300}},
        // AltGr is Ctrl+Alt: the character the layout gives is the key.
        StrokeCase{"AltGr+Q on a German keyboard", {0x10, U'@', ctrl | alt}, KeyCode{0x1040}},
        StrokeCase{"e acute", {0x12, U'é', 0}, KeyCode{0x1282}},
        StrokeCase{"pasted e acute, no scan code", {0, U'é', 0}, KeyCode{0x0082}},
        StrokeCase{"pasted letter, no scan code", {0, U'x', 0}, KeyCode{0x2D78}},
        StrokeCase{"a character code page 437 lacks", {0, U'€', 0}, std::nullopt},
        StrokeCase{"Shift alone", {0x2A, 0, shift}, std::nullopt},
        StrokeCase{"Ctrl alone", {0x1D, 0, ctrl}, std::nullopt},
        StrokeCase{"a key the BIOS has no code for", {0x4C, 0, 0}, std::nullopt}),
    [](const ::testing::TestParamInfo<StrokeCase>& info) {
      // googletest takes only letters, digits and underscores in a test's name, and no two may be
      // alike, so a new description must still differ from the others after this. The cast is
      // needed because isalnum is undefined for a negative char.
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
      return name;
    });

TEST(BiosExtendedKeys, AreNamedByScanCodeAndShiftState) {
  EXPECT_EQ(extended_key_code(function_key_scan(1), 0), key::F1);
  EXPECT_EQ(extended_key_code(function_key_scan(10), 0), key::F10);
  EXPECT_EQ(extended_key_code(function_key_scan(12), shift_held), KeyCode{0x8800});
  EXPECT_EQ(extended_key_code(scan::PgUp, ctrl_held | alt_held), key::CtrlPgUp) << "Ctrl before Alt";
  EXPECT_EQ(extended_key_code(scan::Up, alt_held | shift_held), KeyCode{0x9800}) << "Alt before Shift";
  EXPECT_EQ(extended_key_code(0x1E, 0), 0) << "A gives a character";
}

}  // namespace
}  // namespace tl
