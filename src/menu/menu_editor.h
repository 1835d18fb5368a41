#pragma once
// The menu editor: a form of twenty fields over the slots of the store.

#include <cstdint>
#include <functional>

#include "help/help_settings.h"
#include "menu/menu_store.h"
#include "kit/form_input.h"
#include "kit/window_kit.h"

namespace tl {

// Edits the store and saves it; ends the run.
[[noreturn]] void edit_menu_store(WindowKit& kit, HelpSettings& help, MenuStore& store);

// The key hook of both editors' forms: reads one key through the kit (hot
// keys and mouse keys included); F10 ends the form.
KeyCode f10_key_hook(WindowKit& kit, bool& ends_form);

// What both editors share: a double-lined window in light cyan on light
// grey titled in light green on blue, fields in light green on light grey,
// the field under edit white on light grey.
inline constexpr BorderStyle editor_border = BorderStyle::DoubleLine;
inline constexpr TextAttr editor_window_attr = attr(Colour::LightCyan, Colour::LightGrey);
inline constexpr TextAttr editor_title_attr = attr(Colour::LightGreen, Colour::Blue);
inline constexpr TextAttr editor_field_attr = attr(Colour::LightGreen, Colour::LightGrey);
inline constexpr TextAttr editor_edit_attr = attr(Colour::White, Colour::LightGrey);

// The editors' loop: a new form, its fields defined by `define_fields`, read
// with the F10 hook, until a form is accepted with F10, cancelled with Esc
// or cannot run.
void run_editor_forms(WindowKit& kit, const std::function<void(FormInput&)>& define_fields);

}  // namespace tl
