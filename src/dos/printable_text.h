#pragma once
// Text from outside (a file or folder name, a setting's value, the host's
// reason for a fault) as it may go into a message on a terminal: every
// control shown as \xNN, so that the message stays one line and sends the
// terminal no command of its own.

#include <string>
#include <string_view>

namespace tl {

// The C0 controls (0x00 to 0x1F), DEL, the C1 controls as single bytes
// (0x80 to 0x9F, which an 8-bit terminal takes as ESC and a letter: 0x9B is
// CSI) and as UTF-8 (U+0080 to U+009F, C2 80 to C2 9F) become \xNN, one for
// each byte; everything else, other UTF-8 and bytes of other code pages
// among it, is kept as it is.
std::string printable_text(std::string_view text);

}  // namespace tl
