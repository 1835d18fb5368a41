#include "help/help_display.h"

#include <memory>
#include <string>

#include "help/help_file.h"
#include "help/help_text.h"

namespace tl {

namespace {

constexpr std::string_view help_title = "[ Help ]";
constexpr std::string_view no_category_text = "No help category defined.\nPress a key to continue.";
constexpr std::string_view file_not_found_text = "Help file not found:  ";
constexpr std::string_view category_not_found_text = "Help category not found:  ";
constexpr std::string_view press_a_key_text = "\nPress a key to continue.";

// The page indicator: nine characters on the bottom frame row, 52 columns
// right of the window's start column.
constexpr int indicator_offset = 52;
constexpr int indicator_length = 9;
constexpr int indicator_dashes = 5;
constexpr std::string_view indicator_previous = "PgUp";
constexpr std::string_view indicator_next = "PgDn";
constexpr std::string_view indicator_both = "PgUp/PgDn";

// A message in the text attribute, at the window cursor, then a key.
void show_message(WindowKit& kit, const HelpSettings& help, HelpTextState& text, const std::string& message) {
  text.text_attr = help.text_attr;
  write_help_text(kit, help.window_attr, text.text_attr, message);
  kit.wait_key();
}

void write_page_indicator(WindowKit& kit, const HelpSettings& help, int page, bool next_page) {
  const Rect window = kit.window_rect();
  const BorderStyle style = kit.border_style();
  const int column = window.left + indicator_offset;
  if (!has_frame(style) || column + indicator_length > window.right) return;
  const char dash = static_cast<char>(frame_characters(style)[Bottom]);
  std::string indicator(indicator_length, dash);
  if (page > 0 && next_page)
    indicator = indicator_both;
  else if (page > 0)
    indicator.replace(indicator_dashes, indicator_previous.size(), indicator_previous);
  else if (next_page)
    indicator.replace(indicator_dashes, indicator_next.size(), indicator_next);
  kit.print_at(window.bottom, column, help.window_attr, indicator);
}

// Goes to the category's start and reads on past `wanted` page breaks, or
// to the start of the last page when the category ends first. Returns the
// page reached; the file is left at its start.
int move_to_page(HelpFileReader& file, long category_start, int wanted) {
  file.seek(category_start);
  int breaks = 0;
  long page_start = category_start;
  long position = category_start;
  while (breaks < wanted) {
    const HelpUnit unit = file.read_unit();
    position += static_cast<long>(unit.bytes.size());
    const HelpUnitKind kind = help_unit_kind(unit);
    if (kind == HelpUnitKind::CategoryEnd) {
      file.seek(page_start);
      return breaks;
    }
    if (kind == HelpUnitKind::PageBreak) {
      ++breaks;
      page_start = position;
    }
  }
  return breaks;
}

// Where the help stands: the start of the category in the file, and the
// page shown.
struct HelpPlace {
  long category_start = 0;
  int page = 0;
};

// Shows the page from the file's position up to its page break or the
// category's end; true when another page follows.
bool show_help_page(WindowKit& kit, const HelpSettings& help, HelpFileReader& file, HelpTextState& text) {
  text.unit_count = 0;
  text.column_count = 0;
  for (;;) {
    const HelpUnit unit = file.read_unit();
    const HelpUnitKind kind = help_unit_kind(unit);
    if (kind == HelpUnitKind::CategoryEnd) return false;
    if (kind == HelpUnitKind::PageBreak) return true;
    render_help_line(kit, help, text, unit.bytes);
  }
}

// The selection among the page's cross-references. True when one was
// chosen: the help goes to the first page of its category, or, when the
// file has no such category, says so and goes to the first page of its own.
bool follow_reference(WindowKit& kit, const HelpSettings& help, HelpFileReader& file, HelpTextState& text,
                      HelpPlace& place, bool next_page) {
  const int chosen = select_help_reference(kit, help, text.references, place.page > 0, next_page);
  if (chosen == no_help_reference) {
    text.references.clear();
    return false;
  }
  const HelpReference& reference = text.references[static_cast<std::size_t>(chosen)];
  if (const auto found = find_help_category(file, reference.text))
    place.category_start = *found;
  else
    show_message(kit, help, text,
                 std::string(category_not_found_text) + reference.text + std::string(press_a_key_text));
  file.seek(place.category_start);
  place.page = 0;
  return true;
}

// Waits on the page shown until it is left: false for Esc, true when
// another page or category is to be shown.
bool wait_on_page(WindowKit& kit, const HelpSettings& help, HelpFileReader& file, HelpTextState& text, HelpPlace& place,
                  bool next_page) {
  for (;;) {
    write_page_indicator(kit, help, place.page, next_page);
    if (!text.references.empty() && follow_reference(kit, help, file, text, place, next_page)) return true;
    const KeyCode key = kit.read_key();
    if (key == key::Esc) {
      kit.clear_key_queue();
      return false;
    }
    if (key != key::PgUp && key != key::PgDn) continue;
    const int reached = move_to_page(file, place.category_start, key == key::PgUp ? place.page - 1 : place.page + 1);
    if (reached == place.page) continue;
    place.page = reached;
    return true;
  }
}

// Shows the category that starts at `start`, page by page, until Esc.
void show_category(WindowKit& kit, const HelpSettings& help, HelpFileReader& file, long start) {
  HelpTextState text;
  text.text_attr = help.text_attr;
  HelpPlace place{start, 0};
  file.seek(start);
  for (;;) {
    const bool next_page = show_help_page(kit, help, file, text);
    if (!wait_on_page(kit, help, file, text, place, next_page)) return;
    kit.window_clear(help.window_attr);
    text.references.clear();
  }
}

// Chooses what the help window shows: a message, or the category.
void show_help_text(WindowKit& kit, const HelpSettings& help, int category) {
  HelpTextState text;
  if (category == 0) {
    show_message(kit, help, text, std::string(no_category_text));
    return;
  }
  // A help file that is there but cannot be read, or is no regular file
  // (a FIFO would never end), is a help file that cannot be opened.
  FileFault fault;
  const std::unique_ptr<DosFile> file = kit.machine().dos().open_file(help.file_name, FileMode::Read, fault);
  if (!file) {
    show_message(kit, help, text, std::string(file_not_found_text) + help.file_name + std::string(press_a_key_text));
    return;
  }
  HelpFileReader reader(*file);
  if (const auto start = find_help_category(reader, category))
    show_category(kit, help, reader, *start);
  else
    show_message(kit, help, text,
                 std::string(category_not_found_text) + std::to_string(category) + std::string(press_a_key_text));
  file->close();
}

}  // namespace

void show_help(WindowKit& kit, const HelpSettings& help) {
  const int category = kit.help_category();
  // Inside help no hot key is bound, so F1 there is an ordinary key. The
  // kit's mouse modes show no pointer, so there is none to hide.
  kit.set_hot_keys_aside();

  if (kit.open_window(Rect{help.top, help.left, help.bottom, help.right}, help.border_style, help.window_attr,
                      help.window_attr)) {
    if (help.show_title) kit.set_title(help_title, TitlePosition::Centred, help.window_attr);
    if (help.open_routine) help.open_routine();
    const MouseMode mouse_mode = kit.mouse_mode();
    kit.set_mouse_mode(MouseMode::Keys);
    const CursorShape shape = kit.cursor_shape();
    kit.set_cursor_shape(CursorShape::Hidden);

    show_help_text(kit, help, category);
    kit.close_window();

    kit.set_cursor_shape(shape);
    kit.set_mouse_mode(mouse_mode);
  }

  kit.restore_hot_keys();
  kit.set_current_help_category(category);
}

}  // namespace tl
