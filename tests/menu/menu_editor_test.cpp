#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "support/menu_fixtures.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

using testing::editor_store;
using testing::padded;
using testing::slot_text;

constexpr TextAttr field_attr = 0x7A;
constexpr TextAttr edit_attr = 0x7F;

// Runs "tl /E" on the store file with the scripted keys.
int run_editor(VirtualMachine& vm, const std::string& store) {
  vm.write_drive_file("PATH.CFG", store);
  return vm.run([](Machine& m) { run_trelvane(m, {"/E"}); });
}

std::string saved_slot(const VirtualMachine& vm, std::size_t i) {
  return slot_text(vm.read_drive_file("PATH.CFG").value_or(std::string(1600, '?')), i);
}

TEST(MenuEditor, WindowTitleAndFields) {
  VirtualMachine vm;
  run_editor(vm, editor_store({"C:\\DOS", "C:\\UTIL"}));
  ASSERT_TRUE(vm.script_ran_out);
  const VirtualScreen& s = vm.screen;

  EXPECT_EQ(s.character(1, 2), 0xC9);
  EXPECT_EQ(s.character(1, 77), 0xBB);
  EXPECT_EQ(s.character(23, 2), 0xC8);
  EXPECT_EQ(s.character(23, 77), 0xBC);
  EXPECT_EQ(s.character(12, 2), 0xBA);
  EXPECT_EQ(s.attr(23, 40), 0x7B);
  EXPECT_EQ(s.text(1, 12, 57), "[ Up/Down Arrows To Edit.  Press [F10] to Save and Exit ]");
  EXPECT_EQ(s.attr(1, 12), 0x1A);
  EXPECT_EQ(s.attr(1, 68), 0x1A);
  EXPECT_EQ(s.character(1, 11), 0xCD);
  EXPECT_EQ(s.character(1, 69), 0xCD);

  // The interior's first row and the columns left of the fields stay blank.
  EXPECT_EQ(s.text(2, 3, 74), std::string(74, ' '));
  EXPECT_EQ(s.text(3, 3, 4), "    ");
  EXPECT_EQ(s.attr(3, 6), 0x7B);

  // Field 1 under edit, the others not; 20 fields on rows 3 to 22.
  EXPECT_EQ(s.text(3, 7, 70), padded("C:\\DOS", 70));
  EXPECT_EQ(s.attr(3, 7), edit_attr);
  EXPECT_EQ(s.attr(3, 76), edit_attr);
  EXPECT_EQ(s.text(4, 7, 70), padded("C:\\UTIL", 70));
  EXPECT_EQ(s.attr(4, 7), field_attr);
  EXPECT_EQ(s.attr(22, 7), field_attr);
  EXPECT_EQ(s.attr(22, 76), field_attr);

  // The cursor just after the text, in the normal shape.
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_column(), 13);
  EXPECT_EQ(s.cursor_shape(), CursorShape::Normal);
}

TEST(MenuEditor, EndingsLeaveTheTextsInTheStore) {
  const std::string store = editor_store({"C:\\DOS", "C:\\UTIL", "", "", "D:\\OLD"});
  const auto tab4 = std::vector<KeyCode>{key::Tab, key::Tab, key::Tab, key::Tab};
  std::vector<KeyCode> field5_then_enter_on_20 = tab4;
  for (const char c : std::string("D:\\NEW")) field5_then_enter_on_20.push_back(key_for_character(c));
  for (int i = 0; i < 16; ++i) field5_then_enter_on_20.push_back(key::Enter);
  field5_then_enter_on_20.push_back(key::Esc);
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::size_t slot;
    std::string text;
  } cases[] = {
      {"F10 at once", {key::F10}, 0, "C:\\DOS"},
      {"a first character replaces the text", {key_for_character('X'), key::F10}, 0, "X"},
      {"a first blank replaces the text", {key::Space, key::F10}, 0, ""},
      {"an unlisted key first blanks the text", {key::F2, key_for_character('Y'), key::F10}, 0, "Y"},
      {"Home then typing edits in place", {key::Home, key_for_character('E'), key::F10}, 0, "E:\\DOS"},
      {"an arrow then typing edits in place", {key::Left, key_for_character('Z'), key::F10}, 0, "C:\\DOZ"},
      {"Tab watches the next field", {key::Tab, key_for_character('Q'), key::F10}, 1, "Q"},
      {"Down does not", {key::Down, key_for_character('Q'), key::F10}, 1, "C:\\UTIQ"},
      {"Esc drops the form's edits",
       {key::Tab, key::Tab, key::Tab, key::Tab, key_for_character('N'), key::Esc},
       4,
       "D:\\OLD"},
      {"Enter on field 20 keeps them", field5_then_enter_on_20, 4, "D:\\NEW"},
      {"Ctrl+Enter keeps them", {key::Tab, key_for_character('K'), key::CtrlEnter, key::Esc}, 1, "K"},
      {"a new form starts on field 1", {key::Tab, key::CtrlEnter, key_for_character('S'), key::F10}, 0, "S"},
      {"Shift+Tab from field 1 to field 20", {key::ShiftTab, key_for_character('T'), key::F10}, 19, "T"},
      {"Ctrl+Y blanks the later fields", {key::Home, key::Right, key::Right, key::CtrlY, key::F10}, 1, ""},
      {"Ctrl+Y keeps the text before the cursor", {key::Home, key::Right, key::Right, key::CtrlY, key::F10}, 0, "C:"},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys) vm.press(key);
    EXPECT_EQ(run_editor(vm, store), 0) << c.name;
    EXPECT_FALSE(vm.script_ran_out) << c.name;
    EXPECT_EQ(saved_slot(vm, c.slot), padded(c.text, 70)) << c.name;
    EXPECT_EQ(vm.read_drive_file("do.bat"), "@exit") << c.name;
  }
}

TEST(MenuEditor, F1DoesNotEndTheWatch) {
  // No PATH.HLP: the help says so and waits for a key, after emptying the
  // keyboard buffer.
  VirtualMachine vm;
  vm.press(key::F1);
  vm.pause();
  vm.press({key::Space, key_for_character('X'), key::F10});
  EXPECT_EQ(run_editor(vm, editor_store({"C:\\DOS"})), 0);
  EXPECT_FALSE(vm.script_ran_out);
  EXPECT_EQ(saved_slot(vm, 0), padded("X", 70));
}

TEST(MenuEditor, CtrlYAtTheStartBlanksEveryField) {
  VirtualMachine vm;
  vm.press({key::Home, key::CtrlY, key::F10});
  EXPECT_EQ(run_editor(vm, editor_store({"C:\\DOS", "C:\\UTIL", "X", "Y", "Z"})), 0);
  EXPECT_EQ(vm.read_drive_file("PATH.CFG"), editor_store({}));
}

TEST(MenuEditor, TypingPastTheEndOfField20KeepsReplacingItsLastCharacter) {
  std::string typed;
  for (int i = 0; i < 71; ++i) typed += static_cast<char>('A' + i % 26);
  VirtualMachine vm;
  vm.press({key::CtrlEnd, key::Home});
  vm.type(typed);
  vm.press(key::F10);
  EXPECT_EQ(run_editor(vm, editor_store({})), 0);
  EXPECT_EQ(saved_slot(vm, 19), typed.substr(0, 69) + typed[70]);
}

TEST(MenuEditor, TypingPastTheEndOfAFieldGoesOnInTheNext) {
  VirtualMachine vm;
  vm.press(key::Home);
  vm.type(std::string(70, 'A') + "BC");
  vm.press(key::F10);
  EXPECT_EQ(run_editor(vm, editor_store({"C:\\DOS", "C:\\UTIL"})), 0);
  EXPECT_EQ(saved_slot(vm, 0), std::string(70, 'A'));
  EXPECT_EQ(saved_slot(vm, 1), padded("BC", 70));  // the next field is watched
}

TEST(MenuEditor, AFieldWithACharacterOutside20To7EHoldsTheCursor) {
  const std::string store = editor_store({"C:\\D\x82S", "C:\\UTIL"});
  for (const KeyCode key : {key::Tab, key::Enter, key::Up, key::Down, key::F10, key::CtrlEnter, key::ShiftTab}) {
    VirtualMachine vm;
    vm.press(key);
    run_editor(vm, store);
    ASSERT_TRUE(vm.script_ran_out) << key;
    EXPECT_EQ(vm.screen.cursor_row(), 3) << key;
    EXPECT_EQ(vm.screen.cursor_column(), 7 + 4) << key;
    EXPECT_EQ(vm.screen.attr(3, 7), edit_attr) << key;
    EXPECT_EQ(vm.screen.attr(4, 7), field_attr) << key;
  }
  {
    // Mended, the field lets the cursor go.
    VirtualMachine vm;
    vm.press(key::Tab);
    vm.type("O");
    vm.press({key::Tab, key::F10});
    EXPECT_EQ(run_editor(vm, store), 0);
    EXPECT_EQ(saved_slot(vm, 0), padded("C:\\DOS", 70));
  }
  {
    // Esc makes no check: the text is saved as it was.
    VirtualMachine vm;
    vm.press({key::Tab, key::Esc});
    EXPECT_EQ(run_editor(vm, store), 0);
    EXPECT_EQ(saved_slot(vm, 0), padded("C:\\D\x82S", 70));
  }
  {
    // Typed over at once, the character goes with the rest of the text.
    VirtualMachine vm;
    vm.type("A");
    vm.press(key::F10);
    EXPECT_EQ(run_editor(vm, store), 0);
    EXPECT_EQ(saved_slot(vm, 0), padded("A", 70));
  }
}

TEST(MenuEditor, InsMakesTheCursorABlock) {
  VirtualMachine vm;
  vm.press({key::Home, key::Ins});
  vm.type("X");
  run_editor(vm, editor_store({"C:\\DOS"}));
  ASSERT_TRUE(vm.script_ran_out);
  EXPECT_EQ(vm.screen.cursor_shape(), CursorShape::Block);
  EXPECT_EQ(vm.screen.text(3, 7, 8), "XC:\\DOS ");
  EXPECT_EQ(vm.screen.cursor_column(), 8);
}

TEST(MenuEditor, TheMouseGivesArrowsAndItsButtonsEnterAndEsc) {
  {
    VirtualMachine vm;
    vm.move_mouse(3, 0);  // Down: field 2, the cursor keeping its column
    vm.move_mouse(0, 5);  // Right
    vm.type("Z");
    vm.press(key::F10);
    EXPECT_EQ(run_editor(vm, editor_store({"C:\\DOS", "C:\\UTIL"})), 0);
    EXPECT_EQ(saved_slot(vm, 1), padded("C:\\UTILZ", 70));
  }
  {
    VirtualMachine vm;
    vm.move_mouse(3, 0);
    vm.type("Z");
    vm.release_mouse_button(0);  // Enter: on to field 3
    vm.type("Q");
    vm.press(key::F10);
    EXPECT_EQ(run_editor(vm, editor_store({"C:\\DOS", "C:\\UTIL"})), 0);
    EXPECT_EQ(saved_slot(vm, 1), padded("C:\\UTIZ", 70));
    EXPECT_EQ(saved_slot(vm, 2), padded("Q", 70));
  }
  {
    VirtualMachine vm;
    vm.press(key::Tab);
    vm.type("N");
    vm.release_mouse_button(1);  // Esc: the form's edits dropped, the store saved
    EXPECT_EQ(run_editor(vm, editor_store({"C:\\DOS", "C:\\UTIL"})), 0);
    EXPECT_EQ(saved_slot(vm, 1), padded("C:\\UTIL", 70));
  }
}

}  // namespace
}  // namespace tl
