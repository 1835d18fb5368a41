#include "info/info_pager.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "batch/batch_file.h"

namespace tl {

namespace {

// --- The background ---------------------------------------------------------

constexpr std::uint8_t light_cross = 0xC5;
constexpr std::uint8_t full_block = 0xDB;
constexpr std::uint8_t upper_half_block = 0xDF;
constexpr std::uint8_t lower_half_block = 0xDC;

constexpr TextAttr field_attr = attr(Colour::Blue, Colour::Black);
constexpr TextAttr bar_attr = attr(Colour::LightGrey);
constexpr TextAttr bar_shadow_attr = attr(Colour::DarkGrey);
constexpr TextAttr bar_light_attr = attr(Colour::White);
constexpr TextAttr footer_attr = attr(Colour::Black, Colour::LightGrey);

struct BackgroundFill {
  int top;
  int left;
  int bottom;
  int right;
  std::uint8_t character;
  TextAttr attr;
};

// Before the stripes: the whole screen in blue crosses.
constexpr BackgroundFill field = {0, 0, 24, 79, light_cross, field_attr};

// After the stripes: the bars at the top and the bottom, then the columns at
// the sides, each over the one before.
constexpr std::array<BackgroundFill, 8> bars = {{
    {1, 0, 1, 79, full_block, bar_attr},
    {23, 0, 23, 79, full_block, bar_attr},
    {2, 0, 2, 79, upper_half_block, bar_shadow_attr},
    {24, 0, 24, 79, upper_half_block, bar_shadow_attr},
    {22, 1, 22, 78, lower_half_block, bar_light_attr},
    {0, 1, 0, 78, lower_half_block, bar_light_attr},
    {1, 0, 23, 0, full_block, bar_attr},
    {1, 79, 23, 79, full_block, bar_attr},
}};

// Five stripes of seven crosses a row, 16 columns apart, on rows 1 to 24;
// each row shifts them one column further right than the row above, so they
// run diagonally down to the right.
constexpr int first_stripe_row = 1;
constexpr int last_stripe_row = 24;
constexpr int stripes_per_row = 5;
constexpr int stripe_spacing = 16;
constexpr int stripe_shift_on_first_row = 0;
constexpr std::array<TextAttr, 7> stripe_attrs = {
    attr(Colour::LightBlue), attr(Colour::Green), attr(Colour::LightCyan), attr(Colour::White),
    attr(Colour::LightCyan), attr(Colour::Green), attr(Colour::LightBlue)};

constexpr int footer_row = 23;
constexpr int footer_column = 26;
constexpr std::string_view footer = "\x18\x19 PgUp PgDn     [ESC] Exits";

void fill(WindowKit& kit, const BackgroundFill& area) {
  kit.fill(area.top, area.left, area.bottom, area.right, area.character, area.attr);
}

// A stripe cell past column 79 goes on at the start of the next row, as it
// does in the video buffer, where each row follows the one before; one that
// would fall below the last row is dropped.
void put_stripe_cell(WindowKit& kit, int row, int column, TextAttr attr) {
  row += column / Screen::columns;
  column %= Screen::columns;
  if (row < Screen::rows) kit.print_char_at(row, column, attr, light_cross);
}

void draw_stripes(WindowKit& kit) {
  int shift = stripe_shift_on_first_row;
  for (int row = first_stripe_row; row <= last_stripe_row; ++row, ++shift) {
    for (int stripe = 0; stripe < stripes_per_row; ++stripe) {
      const int first_column = shift + stripe_spacing * stripe + 1;
      for (std::size_t cell = 0; cell < stripe_attrs.size(); ++cell)
        put_stripe_cell(kit, row, first_column + static_cast<int>(cell), stripe_attrs[cell]);
    }
  }
}

// --- The pages ----------------------------------------------------------------

constexpr int page_left = 0;
constexpr int page_right = 79;
constexpr BorderStyle page_border_style = BorderStyle::DoubleVertical;
constexpr TextAttr page_border_attr = attr(Colour::Yellow, Colour::Blue);
constexpr TextAttr page_text_attr = attr(Colour::White, Colour::Blue);
constexpr TextAttr page_title_attr = attr(Colour::LightGreen, Colour::Blue);

// The console's raw read gives these for the keys the pager knows.
constexpr int extended_key = 0;
constexpr int escape_character = key_character(key::Esc);

// Opens the page's window with its title and writes its text; false when
// the window cannot be opened.
bool show_page(WindowKit& kit, const InfoPage& page, int number) {
  if (!kit.open_window(Rect{page.top_row, page_left, page.bottom_row, page_right}, page_border_style, page_border_attr,
                       page_text_attr))
    return false;
  kit.set_title(info_page_title(number), TitlePosition::Centred, page_title_attr);
  for (const std::string_view line : page.lines) {
    std::string text(line);
    text += '\n';
    kit.window_print(text);
  }
  return true;
}

}  // namespace

std::string info_page_title(int page) {
  char number[8];
  std::snprintf(number, sizeof number, "%2d", page);
  std::string title = "\xB3     PATH  Information                Page ";
  title += number;
  title += "     \xB3";
  return title;
}

void draw_info_background(WindowKit& kit) {
  fill(kit, field);
  draw_stripes(kit);
  for (const BackgroundFill& bar : bars) fill(kit, bar);
  kit.print_at(footer_row, footer_column, footer_attr, footer);
}

void run_info_pager(WindowKit& kit) { run_info_pager(kit, info_pages); }

void run_info_pager(WindowKit& kit, std::span<const InfoPage> pages) {
  Machine& machine = kit.machine();
  Keyboard& keyboard = machine.keyboard();
  const int last_page = static_cast<int>(pages.size());

  draw_info_background(kit);
  int page = 0;  // no page shown yet
  for (;;) {
    const int key = keyboard.read_raw();
    if (key == extended_key) {
      const int scan_code = keyboard.read_raw();
      if (scan_code == scan::Up || scan_code == scan::PgUp)
        ++page;
      else if (scan_code == scan::Down || scan_code == scan::PgDn)
        --page;
    }
    if (key == escape_character) end_run(machine);
    if (page > last_page) page = 1;
    if (page < 1) page = last_page;

    kit.close_all_windows();
    // A window that cannot be opened (or a table without pages) ends the
    // run where it stands, the screen as it is.
    if (page < 1 || !show_page(kit, pages[static_cast<std::size_t>(page - 1)], page)) machine.dos().exit(0);
  }
}

}  // namespace tl
