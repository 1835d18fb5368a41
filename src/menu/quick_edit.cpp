#include "menu/quick_edit.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_file.h"
#include "menu/menu_editor.h"
#include "kit/form_input.h"

namespace tl {

namespace {

// The window over rows 10-14, columns 3-77; its interior is rows 11-13 and
// columns 4-76, so only the first 71 positions of the field have cells.
constexpr int quick_top = 10;
constexpr int quick_left = 3;
constexpr int quick_bottom = 14;
constexpr int quick_right = 77;
constexpr std::string_view quick_title = "[ Edit Current Path          [F10] Save & Exit ]";
constexpr int field_row = 1;
constexpr int field_column = 2;
constexpr std::size_t least_field_width = 150;

}  // namespace

void quick_edit_path(WindowKit& kit, HelpSettings& help) {
  Machine& machine = kit.machine();
  // The field is 150 positions, as on DOS, or as long as the PATH when that
  // is longer: a PATH is never cut, on F10 or on Esc. The buffer holds the
  // field's characters and the NUL.
  const std::string path = machine.dos().environment_variable("PATH").value_or("");
  const std::size_t field_width = std::max(path.size(), least_field_width);
  std::vector<std::uint8_t> buffer(field_width + 1, 0);
  std::copy(path.begin(), path.end(), buffer.begin());

  set_up_program_help(kit, help, quick_edit_help_category);
  if (!kit.open_window(Rect{quick_top, quick_left, quick_bottom, quick_right}, editor_border, editor_window_attr,
                       editor_window_attr))
    machine.dos().exit(0);
  kit.set_title(quick_title, TitlePosition::Centred, editor_title_attr);

  const std::string mask(field_width, mask_any_printable);
  run_editor_forms(kit, [&](FormInput& form) {
    form.define_field(field_row, field_column, buffer, mask, FieldEditMode::ReplaceOnFirstKey,
                      quick_edit_help_category);
  });

  // F10 or Esc: the text with the blanks that pad it to the field's width.
  const auto end = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
  write_path_batch(machine, std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                             static_cast<std::size_t>(end - buffer.begin())));
}

}  // namespace tl
