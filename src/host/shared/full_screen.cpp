#include "host/shared/full_screen.h"

#include <string>

#include "dos/program_title.h"

namespace tl {

namespace {

std::string least_size() {
  return "at least " + std::to_string(least_host_columns) + " columns and " + std::to_string(least_host_rows) + " rows";
}

}  // namespace

bool host_screen_fits(int rows, int columns) {
  return (rows == 0 || rows >= least_host_rows) && (columns == 0 || columns >= least_host_columns);
}

void require_full_host_screen(DosServices& dos, const HostScreen& screen) {
  const std::string need = "tl: this screen needs a " + std::string(screen.name) + " of " + least_size();
  if (!screen.present) dos.fail(need + ", and there is none");
  if (!host_screen_fits(screen.rows, screen.columns))
    dos.fail("tl: this screen needs a " + std::string(screen.sized_name) + " of " + least_size() + "; this one has " +
             std::to_string(screen.columns) + " columns and " + std::to_string(screen.rows) + " rows");
}

int shown_rows(int host_rows) { return host_rows > 0 && host_rows < Screen::rows ? host_rows : Screen::rows; }

int first_shown_row(const Screen& screen, int host_rows) {
  const int hidden = Screen::rows - shown_rows(host_rows);
  if (hidden <= 0) return 0;
  const bool cursor_below = screen.cursor_shape() != CursorShape::Hidden &&
                            screen.cursor_row() >= shown_rows(host_rows);
  return cursor_below ? hidden : 0;
}

std::string too_small_line(int rows, int columns) {
  std::string line = std::string(program_name) + " needs " + std::to_string(least_host_columns) + "x" +
                     std::to_string(least_host_rows) + " (this is " + std::to_string(columns) + "x" +
                     std::to_string(rows) + ")";
  if (columns > 0 && line.size() > static_cast<std::size_t>(columns)) line.resize(static_cast<std::size_t>(columns));
  return line;
}

}  // namespace tl
