#include "menu/menu_editor.h"

#include <string>
#include <string_view>

#include "batch/batch_file.h"
#include "kit/form_input.h"

namespace tl {

namespace {

// The window over rows 1-23, columns 2-77; its interior is rows 2-22 and
// columns 3-76.
constexpr int editor_top = 1;
constexpr int editor_left = 2;
constexpr int editor_bottom = 23;
constexpr int editor_right = 77;
constexpr std::string_view editor_title = "[ Up/Down Arrows To Edit.  Press [F10] to Save and Exit ]";

// Field k (1-20) stands at interior row k, column 4, over slot k - 1.
constexpr int field_column = 4;
constexpr int field_width = 70;

}  // namespace

KeyCode f10_key_hook(WindowKit& kit, bool& ends_form) {
  const KeyCode key = kit.read_key();
  ends_form = key == key::F10;
  return key;
}

void run_editor_forms(WindowKit& kit, const std::function<void(FormInput&)>& define_fields) {
  KeyCode last_key = 0;
  int result;
  do {
    FormInput form(kit, editor_field_attr, editor_edit_attr);
    define_fields(form);
    form.set_key_hook([&kit](bool& ends_form) { return f10_key_hook(kit, ends_form); }, last_key);
    result = form.read();
    // Accepted with Enter on the last field or Ctrl+Enter: a new form over
    // the accepted texts.
  } while (result == form_accepted && last_key != key::F10);
}

void edit_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store) {
  Machine& machine = kit.machine();
  set_up_program_help(kit, help, menu_editor_help_category);
  if (!kit.open_window(Rect{editor_top, editor_left, editor_bottom, editor_right}, editor_border, editor_window_attr,
                       editor_window_attr))
    machine.dos().exit(0);
  kit.set_title(editor_title, TitlePosition::Centred, editor_title_attr);

  const std::string mask(field_width, mask_any_printable);
  run_editor_forms(kit, [&](FormInput& form) {
    for (int k = 1; k <= menu_entry_count; ++k)
      form.define_field(k, field_column, store.slots[static_cast<std::size_t>(k - 1)], mask,
                        FieldEditMode::ReplaceOnFirstKey, menu_editor_help_category);
  });

  // Esc saves too: the store then holds what the slots held when the last
  // form began.
  save_menu_store(kit, store);
  kit.close_all_windows();
  end_run(machine);
}

}  // namespace tl
