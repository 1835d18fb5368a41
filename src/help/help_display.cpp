#include "help/help_display.h"

namespace tl {

// The help display comes with the help reader; until then F1 is swallowed.
void show_help(WindowKit&, const HelpSettings&) {}

}  // namespace tl
