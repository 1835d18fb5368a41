#include "menu/quick_edit.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "batch/batch_file.h"
#include "menu/menu_editor.h"
#include "platform/form_input.h"

namespace tl {

namespace {

// The window over rows 10-14, columns 3-77; its interior is rows 11-13 and
// columns 4-76, so only the first 71 positions of the field have cells.
constexpr int quick_top = 10;
constexpr int quick_left = 3;
constexpr int quick_bottom = 14;
constexpr int quick_right = 77;
constexpr BorderStyle quick_border = 1;  // double line
constexpr TextAttr quick_attr = 0x7B;    // light cyan on light grey
constexpr std::string_view quick_title = "[ Edit Current Path          [F10] Save & Exit ]";
constexpr TextAttr quick_title_attr = 0x1A;  // light green on blue

constexpr TextAttr field_attr = 0x7A;  // light green on light grey
constexpr TextAttr edit_attr = 0x7F;   // white on light grey
constexpr int field_row = 1;
constexpr int field_column = 2;
constexpr std::size_t field_width = 150;

}  // namespace

void quick_edit_path(WindowKit& kit, HelpSettings& help) {
  Machine& machine = kit.machine();
  // The field's 150 characters and the NUL.
  std::array<std::uint8_t, field_width + 1> buffer{};
  if (const auto path = machine.dos().environment_variable("PATH")) {
    const std::size_t length = std::min(path->size(), field_width);
    std::copy_n(path->begin(), length, buffer.begin());
  }

  set_up_program_help(kit, help, quick_edit_help_category);
  if (!kit.open_window(quick_top, quick_left, quick_bottom, quick_right, quick_border, quick_attr, quick_attr))
    machine.dos().exit(0);
  kit.set_title(quick_title, title_centred, quick_title_attr);

  const std::string mask(field_width, mask_any_printable);
  KeyCode last_key = 0;
  int result;
  do {
    FormInput form(kit, field_attr, edit_attr);
    form.define_field(field_row, field_column, buffer, mask, FieldEditMode::ReplaceOnFirstKey,
                      quick_edit_help_category);
    form.set_key_hook([&kit](std::int16_t& end_flag) { return f10_key_hook(kit, end_flag); }, last_key);
    result = form.read();
  } while (result == form_accepted && last_key != key::F10);

  // F10 or Esc: the text with the blanks that pad it to 150 characters.
  const auto end = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
  write_path_batch(machine, std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                             static_cast<std::size_t>(end - buffer.begin())));
}

}  // namespace tl
