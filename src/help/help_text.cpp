#include "help/help_text.h"

#include "kit/item_selection.h"

namespace tl {

namespace {

constexpr char caret = help_reference_mark;
constexpr std::uint8_t escape = help_escape;

// Control bytes of help text.
constexpr std::uint8_t bell = 0x07;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr int tab_stop = 8;

using namespace help_sequence;
constexpr int repeat_limit = 127;

// The raw argument bytes that follow each sequence's letter; -1 when it is
// no sequence, and the escape byte is dropped.
int argument_count(std::uint8_t letter) { return help_escape_arguments(static_cast<char>(letter)); }

TextAttr exchange_colours(TextAttr attr) {
  return static_cast<TextAttr>((attr & (intensity_bit | blink_bit)) | ((attr & foreground_bits) << 4) |
                               ((attr & background_bits) >> 4));
}

// The window kit's text output of help text, at the window cursor.
class HelpWriter {
 public:
  HelpWriter(WindowKit& kit, TextAttr window_attr, TextAttr& attr)
      : kit_(kit), window_attr_(window_attr), attr_(attr) {}

  void write(std::string_view text) {
    // Within one unbroken run of escape sequences the attribute changes all
    // work from the attribute the run began with, moved only by the run's
    // own "+" and "-".
    bool in_run = false;
    TextAttr run_attr = attr_;
    std::size_t i = 0;
    while (i < text.size()) {
      const auto byte = static_cast<std::uint8_t>(text[i]);
      if (byte != escape) {
        in_run = false;
        put(byte);
        ++i;
        continue;
      }
      if (i + 1 >= text.size()) return;  // a sequence cut off by the end of the text does nothing
      const auto letter = static_cast<std::uint8_t>(text[i + 1]);
      const int arguments = argument_count(letter);
      if (arguments < 0) {
        in_run = false;
        ++i;  // the letter is written as text
        continue;
      }
      if (i + 2 + static_cast<std::size_t>(arguments) > text.size()) return;
      if (!in_run) run_attr = attr_;
      in_run = true;
      const auto first = arguments > 0 ? static_cast<std::uint8_t>(text[i + 2]) : std::uint8_t{0};
      const auto second = arguments > 1 ? static_cast<std::uint8_t>(text[i + 3]) : std::uint8_t{0};
      sequence(letter, first, second, run_attr);
      i += 2 + static_cast<std::size_t>(arguments);
    }
  }

 private:
  void sequence(std::uint8_t letter, std::uint8_t first, std::uint8_t second, TextAttr& run_attr) {
    switch (letter) {
      case attr_plus: attr_ = ++run_attr; break;
      case attr_minus: attr_ = --run_attr; break;
      case attr_set: attr_ = first; break;
      case attr_background:
        attr_ = static_cast<TextAttr>((run_attr & ~background_bits) | (first & background_bits));
        break;
      case attr_foreground:
        attr_ = static_cast<TextAttr>((run_attr & ~foreground_bits) | (first & foreground_bits));
        break;
      case attr_intensity: attr_ = static_cast<TextAttr>(run_attr ^ intensity_bit); break;
      case attr_blink: attr_ = static_cast<TextAttr>(run_attr ^ blink_bit); break;
      case attr_exchange: attr_ = exchange_colours(run_attr); break;
      case cursor_column: kit_.set_window_cursor(kit_.window_row(), first); break;  // ignored outside
      case cursor_row: kit_.set_window_cursor(first, kit_.window_column()); break;
      case repeat_character:
        if (second >= 1 && second <= repeat_limit)
          for (int n = 0; n < second; ++n) put(first);
        break;
      case erase: erase_from_cursor(first); break;
    }
  }

  void erase_from_cursor(std::uint8_t what) {
    const Rect inside = kit_.interior();
    const int row = inside.top + kit_.window_row();
    if (what == erase_line || what == erase_screen) {
      kit_.fill(row, inside.left + kit_.window_column(), row, inside.right, ' ', attr_);
      if (what == erase_screen) kit_.fill(row + 1, inside.left, inside.bottom, inside.right, ' ', attr_);
    } else if (what == erase_window) {
      kit_.window_clear(window_attr_);
    }
  }

  // One byte of text; an escape byte here is a character.
  void put(std::uint8_t byte) {
    const int row = kit_.window_row();
    const int column = kit_.window_column();
    switch (byte) {
      case bell: kit_.beep(); break;
      case backspace:
        if (column > 0)
          kit_.set_window_cursor(row, column - 1);
        else if (row > 0)
          kit_.set_window_cursor(row - 1, kit_.interior().width() - 1);
        break;
      case tab: {
        const int stop = (column / tab_stop + 1) * tab_stop;
        if (stop >= kit_.interior().width())
          kit_.window_new_line();
        else
          kit_.set_window_cursor(row, stop);
        break;
      }
      case line_feed: kit_.window_new_line(); break;
      case carriage_return: kit_.set_window_cursor(row, 0); break;
      default: kit_.window_put_char(byte, attr_);
    }
  }

  WindowKit& kit_;
  TextAttr window_attr_;
  TextAttr& attr_;
};

void record_reference(HelpTextState& state, std::string_view text) {
  if (state.references.size() >= help_reference_limit) return;
  const std::uint8_t letter = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]);
  state.references.push_back(HelpReference{std::string(text), state.unit_count, state.column_count, letter});
}

}  // namespace

void write_help_text(WindowKit& kit, TextAttr window_attr, TextAttr& text_attr, std::string_view text) {
  HelpWriter(kit, window_attr, text_attr).write(text);
}

void render_help_line(WindowKit& kit, const HelpSettings& help, HelpTextState& state, std::string_view unit) {
  unit = unit.substr(0, unit.find('\0'));
  HelpWriter writer(kit, help.window_attr, state.text_attr);
  std::size_t position = 0;
  for (;;) {
    const std::size_t found = unit.find(caret, position);
    if (found == std::string_view::npos) {
      writer.write(unit.substr(position));
      ++state.unit_count;
      state.column_count = 0;
      return;
    }
    if (found + 1 < unit.size() && unit[found + 1] == caret) {
      // Two carets show one.
      const std::string_view text = unit.substr(position, found + 1 - position);
      writer.write(text);
      state.column_count += static_cast<int>(text.size());
      position = found + 2;
      continue;
    }
    const std::string_view text = unit.substr(position, found - position);
    writer.write(text);
    state.reference_open = !state.reference_open;
    if (!state.reference_open) record_reference(state, text);
    state.column_count += static_cast<int>(text.size());
    position = found + 1;
  }
}

int select_help_reference(WindowKit& kit, const HelpSettings& help, const std::vector<HelpReference>& references,
                          bool previous_page, bool next_page) {
  // Each of these ends the selection through the key queue: a queued Esc
  // ends it, and the key itself waits behind it for the help display.
  std::vector<KeyCode> temporary;
  if (previous_page) temporary.push_back(key::PgUp);
  if (next_page) temporary.push_back(key::PgDn);
  temporary.push_back(key::Esc);
  for (const KeyCode hot : temporary) {
    kit.bind_hot_key(hot, [&kit, hot] {
      kit.unbind_hot_key(hot);
      kit.queue_key(key::Esc);
      kit.queue_key(hot);
    });
  }

  std::vector<SelectionItem> items;
  items.reserve(references.size());
  for (const HelpReference& reference : references)
    items.push_back(SelectionItem{reference.row, reference.column, reference.text, reference.letter});
  const int chosen = select_item(kit, items, help.selection_attr, help.bar_attr);

  for (const KeyCode hot : temporary)
    if (kit.hot_key_bound(hot)) kit.unbind_hot_key(hot);
  return chosen == no_selection ? no_help_reference : chosen;
}

}  // namespace tl
