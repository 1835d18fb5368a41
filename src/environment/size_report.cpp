#include "environment/size_report.h"

#include <array>
#include <cstdio>

#include "dos/dos_services.h"
#include "environment/environment_locator.h"
#include "dos/program_title.h"

namespace tl {

namespace {

constexpr int size_report_exit_code = 0;

// Each report line is formatted into a buffer of 80 bytes: at most 79
// characters and the terminating zero.
constexpr std::size_t line_buffer_size = 80;
using ReportLine = std::array<char, line_buffer_size>;

// The window; everything in it is printed at absolute positions.
constexpr int window_top = 2;
constexpr int window_left = 7;
constexpr int window_bottom = 20;
constexpr int window_right = 72;
constexpr BorderStyle window_border = BorderStyle::SingleLine;
constexpr TextAttr window_border_attr = attr(Colour::Red, Colour::Black);
constexpr TextAttr window_interior_attr = attr(Colour::Black, Colour::Black);

constexpr TextAttr yellow = attr(Colour::Yellow);
constexpr TextAttr green = attr(Colour::Green);
constexpr TextAttr blue = attr(Colour::Blue);
constexpr TextAttr cyan = attr(Colour::Cyan);
constexpr TextAttr magenta = attr(Colour::Magenta);

constexpr std::uint8_t full_block = 0xDB;
constexpr std::uint8_t light_shade = 0xB1;  // the bar's free cells

constexpr int title_row = 4;
constexpr int title_column = 23;
constexpr std::string_view title = program_title;

constexpr int line_column = 10;
constexpr int path_row = 6;
constexpr int segment_row = 7;
constexpr int size_row = 8;
constexpr int used_row = 9;
constexpr int free_row = 10;
constexpr int fraction_row = 15;

// The bar: one cell for each 2 % of the block.
constexpr int bar_row = 12;
constexpr int bar_first_column = 16;
constexpr int bar_cells = 50;
constexpr int bar_last_column = bar_first_column + bar_cells - 1;
constexpr int scale_row = 13;
constexpr const char* scale = "0                       50                       100";
constexpr float first_threshold = 0.02f;
constexpr double threshold_step = 0.02;

// The legend: a yellow full block for used, a blue light shade for free.
struct LegendText {
  int row;
  int column;
  TextAttr attr;
  const char* text;
};
constexpr std::array<LegendText, 6> legend = {{
    {17, 10, yellow, "\xDB"},
    {17, 13, blue, "="},
    {17, 16, magenta, "Used"},
    {18, 10, blue, "\xB1"},
    {18, 13, blue, "="},
    {18, 16, magenta, "Free"},
}};

constexpr int cursor_row = 23;
constexpr int cursor_column = 1;

// Line 1 must not run over the window's right frame (column 72) or wrap
// round the screen: from column 10 the interior holds 62 characters,
// "PATH = " and 55 of the PATH. A longer PATH shows its first 52 and "...",
// so that it is seen to go on.
constexpr std::size_t path_room = window_right - line_column - (sizeof "PATH = " - 1);
constexpr const char* cut_mark = "...";
constexpr std::size_t cut_mark_length = 3;

std::string shown_path(const std::string& working_path) {
  if (working_path.size() <= path_room) return working_path;
  return working_path.substr(0, path_room - cut_mark_length) + cut_mark;
}

// The fraction of the block in use, in single precision. A block of 0 bytes
// has nothing in use.
float fraction_used(const EnvironmentInfo& info) {
  if (info.size == 0) return 0.0f;
  return static_cast<float>(info.used) / static_cast<float>(info.size);
}

void print_line(WindowKit& kit, int row, const ReportLine& line) { kit.print_at(row, line_column, green, line.data()); }

// The report's lines of text, at their rows.
void print_report_lines(WindowKit& kit, const EnvironmentInfo& info, const std::string& path, float fraction) {
  ReportLine path_line{}, segment_line{}, size_line{}, used_line{}, free_line{}, fraction_line{};
  std::snprintf(path_line.data(), path_line.size(), "PATH = %s", shown_path(path).c_str());
  std::snprintf(segment_line.data(), segment_line.size(), "Active environment begins = %X:0 Hex",
                unsigned{info.segment});
  std::snprintf(size_line.data(), size_line.size(), "Size of environment       = %u bytes", unsigned{info.size});
  std::snprintf(used_line.data(), used_line.size(), "Used bytes                = %u", unsigned{info.used});
  std::snprintf(free_line.data(), free_line.size(), "Free bytes                = %u",
                static_cast<unsigned>(info.size - info.used));
  std::snprintf(fraction_line.data(), fraction_line.size(), "Environment Used = %f", static_cast<double>(fraction));
  print_line(kit, path_row, path_line);
  print_line(kit, segment_row, segment_line);
  print_line(kit, size_row, size_line);
  print_line(kit, used_row, used_line);
  print_line(kit, free_row, free_line);
  print_line(kit, fraction_row, fraction_line);
}

// The bar fills from the left, one cell for each threshold 0.02, 0.04, ...
// that the fraction reaches. The threshold is a float raised as `t +=
// 0.02` raises one: the sum is formed with the constant and rounded to
// single precision when it is stored, so the 25th threshold lies just
// above 0.5 and the 50th just below 1.
void draw_bar(WindowKit& kit, float fraction) {
  kit.print_at(bar_row, bar_first_column, blue, std::string(bar_cells, static_cast<char>(light_shade)));
  kit.print_at(scale_row, bar_first_column, cyan, scale);
  float threshold = first_threshold;
  for (int column = bar_first_column; column <= bar_last_column; ++column) {
    if (fraction >= threshold) {
      kit.print_char_at(bar_row, column, yellow, full_block);
      threshold = static_cast<float>(threshold + threshold_step);
    }
  }
}

}  // namespace

void show_size_report(WindowKit& kit) {
  Machine& machine = kit.machine();
  DosServices& dos = machine.dos();
  EnvironmentInfo info;

  machine.console().clear_screen();
  locate_environment(dos, info);
  const std::string path = current_path(dos);
  const float fraction = fraction_used(info);

  // Should the window not open, the report is drawn all the same.
  kit.open_window(Rect{window_top, window_left, window_bottom, window_right}, window_border, window_border_attr,
                  window_interior_attr);
  kit.print_at(title_row, title_column, yellow, title);
  print_report_lines(kit, info, path, fraction);
  for (const LegendText& item : legend) kit.print_at(item.row, item.column, item.attr, item.text);
  draw_bar(kit, fraction);

  kit.set_cursor(cursor_row, cursor_column);
  dos.exit(size_report_exit_code);
}

}  // namespace tl
