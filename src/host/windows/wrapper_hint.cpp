// The hint for cmd: the wrapper tl.cmd, which carries the new PATH into the
// console's command processor.

#include "host/shared/wrapper_hint.h"

#include "dos/printable_text.h"

namespace tl {

std::string wrapper_hint_text(HostDos& dos) {
  if (!dos.new_path_without_wrapper()) return {};
  return printable_text("tl: the new PATH is in " + dos.describe_file("\\do.bat") +
                        ", but no command processor will read it: run tl through tl.cmd, which sets it in cmd "
                        "(to read the file yourself, set TRELVANE_BATCH to it)");
}

}  // namespace tl
