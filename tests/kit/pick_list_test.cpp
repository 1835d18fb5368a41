#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/pick_list.h"
#include "host/virtual/machine.h"

namespace tl {
namespace {

constexpr TextAttr entry_attr = 0x1B;
constexpr TextAttr bar_attr = 0x0F;

TEST(PickList, LayoutOfItemsInTheArea) {
  const struct {
    int area, longest, width, per_row, gap, margin;
    std::vector<int> columns;
  } cases[] = {
      {74, 70, 70, 1, 2, 0, {2}},      {74, 30, 30, 2, 4, 1, {5, 39}},   {74, 74, 74, 1, 0, 0, {0}},
      {74, 73, 73, 1, 0, 0, {0}},      {74, 3, 3, 14, 2, 1, {3, 8, 13}}, {74, 0, 0, 36, 2, 0, {2, 4}},
      {20, 4, 4, 3, 2, 0, {2, 8, 14}},
  };
  for (const auto& c : cases) {
    PickListLayout layout;
    ASSERT_TRUE(lay_out_pick_list(c.area, c.longest, layout)) << c.longest;
    EXPECT_EQ(layout.width, c.width) << c.longest;
    EXPECT_EQ(layout.per_row, c.per_row) << c.longest;
    EXPECT_EQ(layout.gap, c.gap) << c.longest;
    EXPECT_EQ(layout.margin, c.margin) << c.longest;
    for (std::size_t j = 0; j < c.columns.size(); ++j) EXPECT_EQ(layout.column(static_cast<int>(j)), c.columns[j]);
  }
  PickListLayout layout;
  EXPECT_FALSE(lay_out_pick_list(74, 75, layout));
}

// A list of seven entries of four characters in a window over rows 5-8,
// columns 10-31 (a frame; the area is rows 6-7, columns 11-30: three
// items a row, three rows, two shown).
struct ListRun {
  int choice = -2;
  int opened = 0;
};

const std::vector<std::string_view> seven = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG"};

ListRun run_list(VirtualMachine& vm, const std::vector<KeyCode>& keys, int start = 0) {
  for (const KeyCode key : keys) vm.press(key);
  ListRun run;
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    PickListSettings settings;
    settings.top = 5;
    settings.left = 10;
    settings.bottom = 8;
    settings.right = 31;
    settings.style = BorderStyle::SingleLine;
    settings.border_attr = 0x1E;
    settings.entry_attr = entry_attr;
    settings.bar_attr = bar_attr;
    settings.open_routine = [&run] { ++run.opened; };
    run.choice = pick_list(kit, settings, seven, start);
  });
  return run;
}

TEST(PickList, KeysMoveTheBarOverRowsOfThree) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    int choice;
  } cases[] = {
      {"Enter at once", {}, 0},
      {"Right", {key::Right}, 1},
      {"Right past the row's end", {key::Right, key::Right, key::Right}, 3},
      {"Left at the first entry", {key::Left}, 0},
      {"Down", {key::Down}, 3},
      {"Down into the short last row", {key::Right, key::Right, key::Down, key::Down}, 6},
      {"Down on the last row", {key::End, key::Down}, 6},
      {"Up", {key::End, key::Up}, 3},
      {"Up on the first row", {key::Right, key::Up}, 1},
      {"End", {key::End}, 6},
      {"Home", {key::End, key::Home}, 0},
      {"PgDn: the bar keeps its row", {key::Right, key::Right, key::PgDn}, 5},
      {"PgDn with the end shown", {key::PgDn, key::PgDn}, 3},
      {"PgDn onto the short last row", {key::Right, key::Right, key::Down, key::PgDn}, 6},
      {"PgUp", {key::End, key::PgUp}, 3},
      {"PgUp with the start shown", {key::Down, key::PgUp}, 3},
      {"a letter", {key_for_character('e')}, 4},
      {"a letter wraps", {key::End, key_for_character('B')}, 1},
      {"a letter no entry begins with", {key::Right, key_for_character('x')}, 1},
      {"a key without a character is ignored", {key::F1}, 0},
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::Enter);
    const ListRun run = run_list(vm, keys);
    EXPECT_EQ(run.choice, c.choice) << c.name;
    EXPECT_EQ(run.opened, 1) << c.name;
  }
  VirtualMachine vm;
  EXPECT_EQ(run_list(vm, {key::Right, key::Esc}).choice, pick_list_no_choice);
  VirtualMachine from_start;
  EXPECT_EQ(run_list(from_start, {key::Right, key::Enter}, 4).choice, 5);
}

TEST(PickList, ShowsTheRowsInViewAndTheBar) {
  VirtualMachine vm;
  run_list(vm, {key::Down, key::Down, key::Right});
  ASSERT_TRUE(vm.script_ran_out);
  // Area columns 2, 8, 14 are screen columns 13, 19, 25.
  EXPECT_EQ(vm.screen.text(6, 11, 18), "  DDDD  EEEE  FFFF");
  EXPECT_EQ(vm.screen.text(7, 11, 18), "  GGGG            ");
  EXPECT_EQ(vm.screen.attr(7, 13), bar_attr);
  EXPECT_EQ(vm.screen.attr(7, 16), bar_attr);
  EXPECT_EQ(vm.screen.attr(7, 17), entry_attr);
  EXPECT_EQ(vm.screen.attr(6, 13), entry_attr);
  EXPECT_EQ(vm.screen.attr(7, 28), entry_attr);
  EXPECT_EQ(vm.screen.character(5, 10), 0xDA);
  EXPECT_EQ(vm.screen.attr(5, 10), 0x1E);
}

TEST(PickList, ClosesItsWindowBeforeItReturns) {
  VirtualMachine vm;
  vm.press(key::Enter);
  Cell before;
  Cell after;
  CursorShape shape = CursorShape::Hidden;
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    kit.print_at(6, 11, 0x4E, "under");
    before = vm.screen.cell(6, 11);
    PickListSettings settings{5, 10, 8, 29, BorderStyle::None, 0, entry_attr, bar_attr, nullptr};
    pick_list(kit, settings, seven, 0);
    after = vm.screen.cell(6, 11);
    shape = vm.screen.cursor_shape();
  });
  EXPECT_EQ(after, before);
  EXPECT_EQ(shape, CursorShape::Normal);
}

TEST(PickList, GivesNoChoiceWhenItCannotShowTheList) {
  VirtualMachine vm;
  int choice = 0;
  vm.run([&](Machine& m) {
    WindowKit kit(m);
    const std::vector<std::string_view> wide = {"A", "BBBBBBBBBBBBBBBBBBBBB"};  // 21 > the area's 20
    PickListSettings settings{5, 10, 8, 29, BorderStyle::None, 0, entry_attr, bar_attr, nullptr};
    choice = pick_list(kit, settings, wide, 0);
    EXPECT_EQ(choice, pick_list_no_choice);
    EXPECT_EQ(pick_list(kit, settings, {}, 0), pick_list_no_choice);
    PickListSettings bad_style = settings;
    bad_style.style = static_cast<BorderStyle>(6);
    EXPECT_EQ(pick_list(kit, bad_style, seven, 0), pick_list_no_choice);
    EXPECT_FALSE(kit.has_window());
  });
  EXPECT_FALSE(vm.script_ran_out);
}

// A click the host tells with its cell chooses the entry on that cell (the
// list above: items at screen columns 13, 19 and 25 of rows 6 and 7); a
// click beside the entries does nothing. A release whose cell the host
// cannot tell is Enter on the bar, as on DOS.
TEST(PickList, AClickChoosesTheEntryOnItsCell) {
  struct Click {
    int row, column;
  };
  const struct {
    const char* name;
    std::vector<KeyCode> keys_before;
    std::vector<Click> clicks;
    KeyCode key_after;
    int choice;
  } cases[] = {
      {"an entry on the first row", {}, {{6, 19}}, 0, 1},
      {"the last cell of an entry", {}, {{7, 28}}, 0, 5},
      {"a row the list scrolled to", {key::Down, key::Down}, {{7, 13}}, 0, 6},
      {"the gap between entries, then Enter", {}, {{6, 17}}, key::Enter, 0},
      {"the frame, then Enter", {key::Right}, {{5, 19}}, key::Enter, 1},
      {"outside the window, then Esc", {}, {{20, 5}}, key::Esc, pick_list_no_choice},
      {"the empty place after the last entry", {key::End}, {{7, 19}, {6, 19}}, 0, 4},
  };
  const auto run_with_mouse = [](VirtualMachine& vm) {
    int choice = -2;
    vm.run([&](Machine& m) {
      WindowKit kit(m);
      kit.mouse_init();
      kit.set_mouse_mode(MouseMode::Keys);
      PickListSettings settings;
      settings.top = 5;
      settings.left = 10;
      settings.bottom = 8;
      settings.right = 31;
      settings.style = BorderStyle::SingleLine;
      settings.entry_attr = entry_attr;
      settings.bar_attr = bar_attr;
      choice = pick_list(kit, settings, seven, 0);
    });
    return choice;
  };
  for (const auto& c : cases) {
    VirtualMachine vm;
    for (const KeyCode key : c.keys_before) vm.press(key);
    for (const Click& click : c.clicks) vm.click_mouse(click.row, click.column);
    if (c.key_after) vm.press(c.key_after);
    EXPECT_EQ(run_with_mouse(vm), c.choice) << c.name;
    EXPECT_FALSE(vm.script_ran_out) << c.name;
  }
  VirtualMachine vm;
  vm.press(key::Right);
  vm.release_mouse_button(0);
  EXPECT_EQ(run_with_mouse(vm), 1) << "a release without its cell";
}

}  // namespace
}  // namespace tl
