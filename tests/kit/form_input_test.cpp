#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "kit/form_input.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

constexpr TextAttr field_attr = 0x7A;
constexpr TextAttr edit_attr = 0x7F;

// Buffers of 12 bytes for fields of 10 characters.
using Buffer = std::array<std::uint8_t, 12>;

Buffer buffer_of(const std::string& text) {
  Buffer buffer{};
  for (std::size_t i = 0; i < text.size() && i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(text[i]);
  return buffer;
}

std::string text_of(const Buffer& buffer) {
  std::string text;
  for (const std::uint8_t byte : buffer) {
    if (byte == 0) break;
    text += static_cast<char>(byte);
  }
  return text;
}

std::string ten(const std::string& text) {
  std::string result = text;
  result.resize(10, ' ');
  return result;
}

struct FieldAt {
  int row;
  int column;
  std::string text;
  int help_category = 0;
};

// A form of ten-character fields in a window over rows 2-10, columns 10-60
// (interior rows 3-9, columns 11-59), read once with the keys.
struct FormRun {
  int result = -1;
  KeyCode last_key = 0;
  std::vector<std::string> texts;
  std::vector<int> help_categories;  // the current category at each F2
};

FormRun read_form(VirtualMachine& vm, const std::vector<FieldAt>& fields, const std::vector<KeyCode>& keys,
                  FieldEditMode mode = FieldEditMode::ReplaceOnFirstKey) {
  for (const KeyCode key : keys) vm.press(key);
  FormRun run;
  std::vector<Buffer> buffers;
  for (const FieldAt& field : fields) buffers.push_back(buffer_of(field.text));
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    kit.bind_hot_key(key::F2, [&] { run.help_categories.push_back(kit.help_category()); });
    kit.open_window(Rect{2, 10, 10, 60}, BorderStyle::SingleLine, 0x70, 0x70);
    FormInput form(kit, field_attr, edit_attr);
    for (std::size_t i = 0; i < fields.size(); ++i)
      form.define_field(fields[i].row, fields[i].column, buffers[i], std::string(10, '*'), mode,
                        fields[i].help_category);
    form.set_key_hook(nullptr, run.last_key);
    run.result = form.read();
  });
  for (const Buffer& buffer : buffers) run.texts.push_back(text_of(buffer));
  return run;
}

using testing::typed;
using testing::operator+;

TEST(FormInput, EditingKeysInOneField) {
  const std::vector<KeyCode> home{key::Home};
  const struct {
    const char* name;
    std::string text;
    std::vector<KeyCode> keys;
    std::string edited;
  } cases[] = {
      {"overwrite", "ABCDEF", home + typed("xy"), "xyCDEF"},
      {"insert drops the last character", "ABCDEFGHIJ", home + std::vector{key::Ins} + typed("x"), "xABCDEFGHI"},
      {"Del closes up", "ABCDEF", home + std::vector{key::Right, key::Del}, "ACDEF"},
      {"Backspace in overwrite blanks", "ABCDEF", home + std::vector{key::Right, key::Right, key::Backspace}, "A CDEF"},
      {"Backspace in insert closes up", "ABCDEF", home + std::vector{key::Ins, key::Right, key::Right, key::Backspace},
       "ACDEF"},
      {"Ctrl+Backspace deletes the word before", "AB CD EF",
       std::vector{key::Home, key::CtrlRight, key::CtrlRight, key::CtrlBackspace}, "AB EF"},
      {"Ctrl+T deletes to the next word", "AB CD EF", home + std::vector{key::CtrlT}, "CD EF"},
      {"Ctrl+T in the last word deletes to the end", "AB CD", home + std::vector{key::CtrlRight, key::CtrlT}, "AB"},
      {"Ctrl+U blanks to the end", "ABCDEF", home + std::vector{key::Right, key::CtrlU}, "A"},
      {"Ctrl+R puts the text back", "ABCDEF", home + typed("xyz") + std::vector{key::CtrlR}, "ABCDEF"},
      {"End, End goes to the last position", "ABC", std::vector{key::Home, key::End, key::End} + typed("z"),
       "ABC      z"},
      {"End in a blank field goes to the last position", "", std::vector{key::End} + typed("z"), "         z"},
      {"word moves", "AB CD EF",
       std::vector{key::Home, key::CtrlRight, key::CtrlRight} + typed("x") + std::vector{key::CtrlLeft, key::CtrlLeft} +
           typed("y"),
       "AB yD xF"},
      {"a full field: the cursor on its last position", "ABCDEFGHIJ", typed("!"), "!"},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    const FormRun run = read_form(vm, {{1, 1, c.text}}, c.keys + std::vector{key::CtrlEnter});
    EXPECT_EQ(run.result, form_accepted) << c.name;
    EXPECT_EQ(run.last_key, key::CtrlEnter) << c.name;
    EXPECT_EQ(run.texts[0], ten(c.edited)) << c.name;
  }
}

TEST(FormInput, MovingBetweenFields) {
  // Three fields: rows 1 and 3 at column 1, row 3 also at column 30.
  const std::vector<FieldAt> fields = {{1, 1, "ONE"}, {3, 1, "TWO"}, {3, 30, "THREE"}};
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::vector<std::string> edited;
  } cases[] = {
      {"Left at the start: the previous field's last position",
       std::vector{key::Tab, key::Home, key::Left} + typed("x"),
       {"ONE      x", "TWO", "THREE"}},
      {"Right at the end: the next field's start",
       std::vector{key::End, key::Right} + typed("x"),
       {"ONE", "xWO", "THREE"}},
      {"Left at field 1's start: the last field",
       std::vector{key::Home, key::Left} + typed("x"),
       {"ONE", "TWO", "THREE    x"}},
      {"Backspace at a start: after the previous text",
       std::vector{key::Tab, key::Home, key::Backspace} + typed("x"),
       {"ONEx", "TWO", "THREE"}},
      {"Backspace at field 1's start: nothing",
       std::vector{key::Home, key::Backspace} + typed("x"),
       {"xNE", "TWO", "THREE"}},
      {"Down keeps the column", std::vector{key::Home, key::Right, key::Down} + typed("x"), {"ONE", "TxO", "THREE"}},
      {"Up from the right field: the nearest row",
       std::vector{key::ShiftTab, key::Home, key::Up} + typed("x"),
       {"ONE      x", "TWO", "THREE"}},
      {"Down on the last row: nothing",
       std::vector{key::Tab, key::Home, key::Down} + typed("x"),
       {"ONE", "xWO", "THREE"}},
      {"Shift+Tab from field 1: the last field, watched", std::vector{key::ShiftTab} + typed("x"), {"ONE", "TWO", "x"}},
      {"Tab from the last field: field 1, watched",
       std::vector{key::ShiftTab, key::Tab} + typed("x"),
       {"x", "TWO", "THREE"}},
      {"Ctrl+End, Ctrl+Home",
       std::vector{key::CtrlEnd} + typed("x") + std::vector{key::CtrlHome} + typed("y"),
       {"yNE", "TWO", "THREE    x"}},
      {"a word move into the next field", std::vector{key::Home, key::CtrlRight} + typed("x"), {"ONE", "xWO", "THREE"}},
      {"a word move into the previous field",
       std::vector{key::Tab, key::Home, key::CtrlLeft} + typed("x"),
       {"xNE", "TWO", "THREE"}},
      {"typing past the end: the next field, watched",
       std::vector{key::Home} + typed("ABCDEFGHIJx"),
       {"ABCDEFGHIJ", "x", "THREE"}},
      {"typing past the end of the last field keeps replacing",
       std::vector{key::CtrlEnd, key::Home} + typed("ABCDEFGHIJxy"),
       {"ONE", "TWO", "ABCDEFGHIy"}},
      {"Ctrl+Y blanks the later fields only", std::vector{key::Tab, key::Home, key::CtrlY}, {"ONE", "", ""}},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    const FormRun run = read_form(vm, fields, c.keys + std::vector{key::CtrlEnter});
    EXPECT_EQ(run.result, form_accepted) << c.name;
    ASSERT_EQ(run.texts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(run.texts[i], ten(c.edited[i])) << c.name << " field " << i;
  }
}

TEST(FormInput, EscLeavesTheBuffersAndRedrawsThem) {
  VirtualMachine vm;
  const FormRun run = read_form(vm, {{1, 1, "ONE"}, {2, 1, "TWO"}}, typed("x") + std::vector{key::Tab, key::Esc});
  EXPECT_EQ(run.result, form_cancelled);
  EXPECT_EQ(run.last_key, key::Esc);
  EXPECT_EQ(run.texts, (std::vector<std::string>{ten("ONE"), ten("TWO")}));
  EXPECT_EQ(vm.screen.text(4, 12, 10), ten("ONE"));
  EXPECT_EQ(vm.screen.attr(4, 12), field_attr);
  EXPECT_EQ(vm.screen.attr(5, 12), field_attr);
}

TEST(FormInput, TheFieldUnderEditShowsInTheEditAttribute) {
  VirtualMachine vm;
  read_form(vm, {{1, 1, "ONE"}, {2, 1, "TWO"}}, std::vector{key::Tab} + typed("xy"));
  EXPECT_EQ(vm.screen.text(4, 12, 10), ten("ONE"));
  EXPECT_EQ(vm.screen.attr(4, 12), field_attr);
  EXPECT_EQ(vm.screen.text(5, 12, 10), ten("xy"));
  EXPECT_EQ(vm.screen.attr(5, 12), edit_attr);
  EXPECT_EQ(vm.screen.attr(5, 21), edit_attr);
  EXPECT_EQ(vm.screen.attr(5, 22), 0x70);
  EXPECT_EQ(vm.screen.cursor_row(), 5);
  EXPECT_EQ(vm.screen.cursor_column(), 14);
}

TEST(FormInput, EachFieldMakesItsHelpCategoryCurrent) {
  VirtualMachine vm;
  const FormRun run = read_form(vm, {{1, 1, "ONE", 7}, {2, 1, "TWO", 8}},
                                {key::F2, key::Tab, key::F2, key::Up, key::F2, key::CtrlEnter});
  EXPECT_EQ(run.help_categories, (std::vector<int>{7, 8, 7}));
}

TEST(FormInput, InsertModeShowsABlockCursor) {
  VirtualMachine vm;
  std::vector<CursorShape> shapes;
  vm.press({key::Ins, key::F2, key::Ins, key::F2, key::Ins, key::CtrlEnter, key::F2});
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    kit.bind_hot_key(key::F2, [&] { shapes.push_back(kit.cursor_shape()); });
    kit.open_window(Rect{2, 10, 10, 60}, BorderStyle::SingleLine, 0x70, 0x70);
    Buffer buffer{};
    KeyCode last = 0;
    for (int read = 0; read < 2; ++read) {
      FormInput form(kit, field_attr, edit_attr);
      form.define_field(1, 1, buffer, std::string(10, '*'), FieldEditMode::ReplaceOnFirstKey, 0);
      form.set_key_hook([&kit](bool&) { return kit.read_key(); }, last);
      form.read();
    }
  });
  // A read begins in overwrite mode again.
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Block, CursorShape::Normal, CursorShape::Normal}));
}

TEST(FormInput, TheKeyHookEndsTheFormWithItsEndFlag) {
  VirtualMachine vm;
  vm.type("ab");
  vm.press(key::F2);
  KeyCode last = 0;
  int result = -1;
  Buffer buffer = buffer_of("OLD");
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    kit.open_window(Rect{2, 10, 10, 60}, BorderStyle::SingleLine, 0x70, 0x70);
    FormInput form(kit, field_attr, edit_attr);
    form.define_field(1, 1, buffer, std::string(10, '*'), FieldEditMode::ReplaceOnFirstKey, 0);
    form.set_key_hook(
        [&kit](bool& ends_form) {
          const KeyCode key = kit.read_key();
          ends_form = key == key::F2;
          return key;
        },
        last);
    result = form.read();
  });
  EXPECT_EQ(result, form_accepted);
  EXPECT_EQ(last, key::F2);
  EXPECT_EQ(text_of(buffer), ten("ab"));
}

TEST(FormInput, InPlaceFieldsAreEnteredAtTheStartAndNotWatched) {
  VirtualMachine vm;
  const FormRun run = read_form(vm, {{1, 1, "ONE"}, {2, 1, "TWO"}},
                                typed("x") + std::vector{key::Tab} + typed("y") + std::vector{key::CtrlEnter},
                                FieldEditMode::InPlace);
  EXPECT_EQ(run.texts, (std::vector<std::string>{ten("xNE"), ten("yWO")}));
}

TEST(FormInput, DefiningAFieldBringsItsBufferToTheWidth) {
  VirtualMachine vm;
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    kit.open_window(Rect{2, 10, 10, 60}, BorderStyle::SingleLine, 0x70, 0x70);
    FormInput form(kit, field_attr, edit_attr);
    // Cut, the NUL at the width, the bytes beyond kept.
    std::array<std::uint8_t, 8> buffer = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_TRUE(form.define_field(1, 1, buffer, "****", FieldEditMode::ReplaceOnFirstKey, 0));
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{'A', 'B', 'C', 'D', 0, 'F', 'G', 'H'}));
    EXPECT_EQ(vm.screen.text(4, 12, 5), "ABCD ");
    EXPECT_EQ(vm.screen.attr(4, 12), field_attr);
    // Padded.
    std::array<std::uint8_t, 8> short_text = {'A', 0, 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_TRUE(form.define_field(2, 1, short_text, "*****", FieldEditMode::ReplaceOnFirstKey, 0));
    EXPECT_EQ(short_text, (std::array<std::uint8_t, 8>{'A', ' ', ' ', ' ', ' ', 0, 'x', 'x'}));
    // No room for the width and the NUL, no mask, or a mask it does not know.
    std::array<std::uint8_t, 4> small{};
    EXPECT_FALSE(form.define_field(3, 1, small, "****", FieldEditMode::ReplaceOnFirstKey, 0));
    EXPECT_FALSE(form.define_field(3, 1, buffer, "", FieldEditMode::ReplaceOnFirstKey, 0));
    EXPECT_FALSE(form.define_field(3, 1, buffer, "*9*", FieldEditMode::ReplaceOnFirstKey, 0));
    m.dos().exit(0);
  });
}

TEST(FormInput, AFormWithoutFieldsOrWindowDoesNotRun) {
  VirtualMachine vm;
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    FormInput empty(kit, field_attr, edit_attr);
    EXPECT_EQ(empty.read(), form_not_run);
    kit.open_window(Rect{2, 10, 10, 60}, BorderStyle::SingleLine, 0x70, 0x70);
    Buffer buffer{};
    FormInput form(kit, field_attr, edit_attr);
    form.define_field(1, 1, buffer, "**", FieldEditMode::ReplaceOnFirstKey, 0);
    kit.close_window();
    EXPECT_EQ(form.read(), form_not_run);
    m.dos().exit(0);
  });
  EXPECT_FALSE(vm.script_ran_out);
}

// A click the host tells with its cell puts the cursor on the position
// clicked in any field; elsewhere it does nothing. Fields at interior rows 1
// and 3, column 2: screen rows 4 and 6 from column 13.
TEST(FormInput, AClickPutsTheCursorWhereItWasMade) {
  struct Click {
    int row, column;
  };
  const struct {
    const char* name;
    std::string first;
    std::vector<Click> clicks;
    std::string typed;
    std::vector<std::string> texts;
  } cases[] = {
      {"another field", "AAAA", {{6, 15}}, "X", {"AAAA", "BBXB"}},
      {"the field under edit ends its watch", "AAAA", {{4, 14}}, "Y", {"AYAA", "BBBB"}},
      {"the last cell of a field", "AAAA", {{6, 22}}, "Q", {"AAAA", "BBBB     Q"}},
      {"beside the fields, the watch goes on", "AAAA", {{8, 40}, {4, 23}, {5, 14}}, "Z", {"Z", "BBBB"}},
      {"a field that fails its check keeps the cursor",
       "A\x82"
       "AA",
       {{6, 15}},
       "C",
       {"ACAA", "BBBB"}},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const Click& click : c.clicks) vm.click_mouse(click.row, click.column);
    vm.type(c.typed);
    vm.press(key::CtrlEnter);
    std::array<Buffer, 2> buffers = {buffer_of(c.first), buffer_of("BBBB")};
    int result = -1;
    KeyCode last_key = 0;
    vm.run([&](Machine& m) {
      WindowKit kit(m);
      kit.mouse_init();
      kit.set_mouse_mode(MouseMode::Keys);
      kit.open_window(Rect{2, 10, 10, 60}, BorderStyle::SingleLine, 0x70, 0x70);
      FormInput form(kit, field_attr, edit_attr);
      form.define_field(1, 2, buffers[0], std::string(10, '*'), FieldEditMode::ReplaceOnFirstKey, 0);
      form.define_field(3, 2, buffers[1], std::string(10, '*'), FieldEditMode::ReplaceOnFirstKey, 0);
      form.set_key_hook(nullptr, last_key);
      result = form.read();
    });
    EXPECT_EQ(result, form_accepted) << c.name;
    EXPECT_EQ(text_of(buffers[0]), ten(c.texts[0])) << c.name;
    EXPECT_EQ(text_of(buffers[1]), ten(c.texts[1])) << c.name;
  }
}

}  // namespace
}  // namespace tl
