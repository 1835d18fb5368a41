#include "menu/path_menu.h"

#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "kit/pick_list.h"
#include "dos/program_title.h"

namespace tl {

namespace {

// The frame: drawn on the screen, not as a window, in border style 3
// (double horizontal, single vertical).
constexpr Rect frame{6, 2, 12, 77};
constexpr BorderStyle frame_style = BorderStyle::DoubleHorizontal;
constexpr TextAttr frame_attr = attr(Colour::Yellow, Colour::Blue);

// The texts on the frame: the program's name, its version after it, and
// the keys.
struct FrameText {
  int row;
  int column;
  TextAttr attr;
  std::string text;
};
const FrameText frame_texts[] = {
    {6, 29, attr(Colour::Red, Colour::Blue), " " + std::string(program_name)},
    {6, 29 + 1 + static_cast<int>(program_name.size()), attr(Colour::LightGreen, Colour::Blue),
     " " + std::string(program_version) + " "},
    {12, 50, attr(Colour::LightGreen, Colour::Blue), "[CR] Selects [ESC] Exits"},
};

// The list over the frame's inside, without a border of its own.
constexpr TextAttr entry_attr = attr(Colour::LightCyan, Colour::Blue);
constexpr TextAttr bar_attr = attr(Colour::White, Colour::Black);
constexpr int first_entry = 0;

const std::string aborted_message = "\n " + std::string(program_name) + " Aborted by [ESC] key\n";

}  // namespace

void run_path_menu(WindowKit& kit, MenuStore& store) {
  Machine& machine = kit.machine();
  kit.draw_frame(frame, frame_style, frame_attr);
  for (const FrameText& text : frame_texts) kit.print_at(text.row, text.column, text.attr, text.text);

  std::vector<std::string_view> entries;
  for (const MenuEntry* entry : store.entries) {
    if (!entry) break;
    entries.push_back(entry_text(*entry));
  }

  PickListSettings list;
  list.top = frame.top + 1;
  list.left = frame.left + 1;
  list.bottom = frame.bottom - 1;
  list.right = frame.right - 1;
  list.style = BorderStyle::None;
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
