#pragma once
// Help text in the help window: lines with carets that mark
// cross-references, control bytes and escape sequences, and the selection
// among a page's cross-references.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_format.h"
#include "help/help_settings.h"
#include "kit/window_kit.h"

namespace tl {

struct HelpReference {
  std::string text;         // the name of the category it leads to
  int row = 0;              // the unit count when it was met
  int column = 0;           // the column count when its text began
  std::uint8_t letter = 0;  // quick-selection letter: the text's first character
};

// What one help display carries from line to line.
struct HelpTextState {
  TextAttr text_attr = 0;                 // changed by escape sequences
  bool reference_open = false;            // a caret opened a cross-reference
  int unit_count = 0;                     // units shown on this page: the row of the next
  int column_count = 0;                   // characters shown of the current unit
  std::vector<HelpReference> references;  // the page's, in the order met
};

// Writes text at the window cursor in the current text attribute, with the
// control bytes 0x07 0x08 0x09 0x0A 0x0D and the escape sequences acting
// instead of being shown. The help messages are written through it too.
void write_help_text(WindowKit& kit, TextAttr window_attr, TextAttr& text_attr, std::string_view text);

// Writes one unit of help text (a NUL hides the rest of it), records the
// cross-references it closes and advances the unit and column counts.
void render_help_line(WindowKit& kit, const HelpSettings& help, HelpTextState& state, std::string_view unit);

inline constexpr int no_help_reference = -1;

// The selection over the page's cross-references. PgUp (when there is a
// previous page), PgDn (when there is a next one) and Esc end it without a
// choice and are then waiting in the kit's key queue. Returns the index of
// the chosen reference, the window cursor at its start, or
// `no_help_reference`.
int select_help_reference(WindowKit& kit, const HelpSettings& help, const std::vector<HelpReference>& references,
                          bool previous_page, bool next_page);

}  // namespace tl
