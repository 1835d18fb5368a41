#pragma once
// The information pages: fifteen pages of text, one at a time in a window
// over a fixed background, turned with the arrow and page keys.

#include <span>
#include <string>

#include "info/info_pages.h"
#include "kit/window_kit.h"

namespace tl {

// Pages through the information until Esc; ends the run.
[[noreturn]] void run_info_pager(WindowKit& kit);
// The same over any table of pages; the page numbers wrap at its size.
[[noreturn]] void run_info_pager(WindowKit& kit, std::span<const InfoPage> pages);

// The striped field between a bar at the top and one at the bottom, with
// the keys on the bottom bar.
void draw_info_background(WindowKit& kit);

// The 52 characters on a page's top border, the page number right-aligned
// in two columns.
std::string info_page_title(int page);

}  // namespace tl
