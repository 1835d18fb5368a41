#pragma once
// The test a full-screen command makes of a real host's screen before it
// takes it (the screen is there, and no smaller than 80 x 24 cells), which
// of the DOS screen's 25 rows a host screen of 24 rows shows, and the line
// it shows while it is smaller than that.

#include <string>
#include <string_view>

#include "dos/dos_services.h"
#include "dos/screen.h"

namespace tl {

// The least screen a full-screen command runs on. The DOS screen keeps its
// 25 rows; a host screen one row short shows 24 of them.
inline constexpr int least_host_rows = Screen::rows - 1;
inline constexpr int least_host_columns = Screen::columns;

struct HostScreen {
  std::string_view name;        // what the user has: "terminal", "console"
  std::string_view sized_name;  // what has the size: "terminal", "console window"
  bool present = false;
  int rows = 0;  // 0 when the host cannot tell: it passes
  int columns = 0;
};

// Ends the program through `dos` with the message and exit code 2 when the
// screen is missing or smaller than 80 x 24 cells.
void require_full_host_screen(DosServices& dos, const HostScreen& screen);

// Whether a host screen of this size (0: it cannot tell) holds the screens.
bool host_screen_fits(int rows, int columns);

// The first of the DOS screen's rows that a host screen of `host_rows` rows
// shows. Every window of the program lies in rows 0 to 23, the last row
// holds nothing but the shadow of the information pages' background, and
// the cursor can stand there, so a screen of 24 rows shows rows 0 to 23,
// and rows 1 to 24 while the cursor is shown on row 24. A screen of 25 rows
// or more (or of a size it cannot tell) shows all 25 from row 0.
int first_shown_row(const Screen& screen, int host_rows);
// How many rows that host screen shows.
int shown_rows(int host_rows);

// The one line a host screen shows while it is too small, cut to its width.
std::string too_small_line(int rows, int columns);

}  // namespace tl
