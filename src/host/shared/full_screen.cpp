#include "host/shared/full_screen.h"

#include <string>

#include "dos/screen.h"

namespace tl {

void require_full_host_screen(DosServices& dos, const HostScreen& screen) {
  const std::string need = "tl: this screen needs a " + std::string(screen.name) + " of at least 80 columns and 25 rows";
  if (!screen.present) dos.fail(need + ", and there is none");
  if ((screen.rows > 0 && screen.rows < Screen::rows) || (screen.columns > 0 && screen.columns < Screen::columns))
    dos.fail("tl: this screen needs a " + std::string(screen.sized_name) +
             " of at least 80 columns and 25 rows; this one has " + std::to_string(screen.columns) +
             " columns and " + std::to_string(screen.rows) + " rows");
}

}  // namespace tl
