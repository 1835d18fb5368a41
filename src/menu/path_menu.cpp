#include "menu/path_menu.h"

#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "kit/pick_list.h"

namespace tl {

namespace {

// The frame: drawn cell by cell, not as a window, in the corners and edges
// of border style 3 (double horizontal, single vertical).
constexpr int frame_top = 6;
constexpr int frame_bottom = 12;
constexpr int frame_left = 2;
constexpr int frame_right = 77;
constexpr TextAttr frame_attr = 0x1E;  // yellow on blue
constexpr std::uint8_t frame_top_left = 0xD5;
constexpr std::uint8_t frame_top_right = 0xB8;
constexpr std::uint8_t frame_bottom_left = 0xD4;
constexpr std::uint8_t frame_bottom_right = 0xBE;
constexpr std::uint8_t frame_horizontal = 0xCD;
constexpr std::uint8_t frame_vertical = 0xB3;

// The texts on the frame.
struct FrameText {
  int row;
  int column;
  TextAttr attr;
  std::string_view text;
};
constexpr FrameText frame_texts[] = {
    {6, 29, 0x14, " Trelvane"},                  // red on blue
    {6, 38, 0x1A, " 2.3 "},                      // light green on blue
    {12, 50, 0x1A, "[CR] Selects [ESC] Exits"},  // light green on blue
};

// The list over the frame's inside, without a border of its own.
constexpr TextAttr entry_attr = 0x1B;  // light cyan on blue
constexpr TextAttr bar_attr = 0x0F;    // white on black
constexpr int first_entry = 0;

constexpr std::string_view aborted_message = "\n Trelvane Aborted by [ESC] key\n";

void draw_frame(WindowKit& kit) {
  kit.print_char_at(frame_top, frame_left, frame_attr, frame_top_left);
  kit.print_char_at(frame_top, frame_right, frame_attr, frame_top_right);
  kit.print_char_at(frame_bottom, frame_left, frame_attr, frame_bottom_left);
  kit.print_char_at(frame_bottom, frame_right, frame_attr, frame_bottom_right);
  for (int column = frame_left + 1; column < frame_right; ++column) {
    kit.print_char_at(frame_top, column, frame_attr, frame_horizontal);
    kit.print_char_at(frame_bottom, column, frame_attr, frame_horizontal);
  }
  for (int row = frame_top + 1; row < frame_bottom; ++row) {
    kit.print_char_at(row, frame_left, frame_attr, frame_vertical);
    kit.print_char_at(row, frame_right, frame_attr, frame_vertical);
  }
}

}  // namespace

void run_path_menu(WindowKit& kit, MenuStore& store) {
  Machine& machine = kit.machine();
  draw_frame(kit);
  for (const FrameText& text : frame_texts) kit.print_at(text.row, text.column, text.attr, text.text);

  std::vector<std::string_view> entries;
  for (const MenuEntry* entry : store.entries) {
    if (!entry) break;
    entries.push_back(entry_text(*entry));
  }

  PickListSettings list;
  list.top = frame_top + 1;
  list.left = frame_left + 1;
  list.bottom = frame_bottom - 1;
  list.right = frame_right - 1;
  list.style = no_border;
  list.border_attr = frame_attr;
  list.entry_attr = entry_attr;
  list.bar_attr = bar_attr;
  const int choice = pick_list(kit, list, entries, first_entry);

  if (choice == pick_list_no_choice) {
    machine.console().clear_screen();
    machine.console().write_standard_output(aborted_message);
    machine.dos().exit(0);
  }
  kit.close_all_windows();
  write_path_batch(machine, entries[static_cast<std::size_t>(choice)]);
}

}  // namespace tl
