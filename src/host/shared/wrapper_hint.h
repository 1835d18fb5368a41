#pragma once
// The one line a run writes on standard error when it wrote a new PATH and
// no wrapper will carry it into the shell: the program alone cannot change
// the PATH of the shell that started it, and without the wrapper the run
// would end with exit code 0 and nothing changed, without a word. The line
// names the batch file and what to add to the shell's start-up file. The
// wrappers always set TRELVANE_BATCH, so under them, or with standard
// error not a terminal, nothing is said. Each host words it for its own
// shells (wrapper_hint.cpp in the host's folder), with the controls of
// every name in it shown (printable_text).

#include <string>

#include "host/shared/host_dos.h"

namespace tl {

// The line for this run, or empty when no hint is due (standard error is
// not looked at here).
std::string wrapper_hint_text(HostDos& dos);

}  // namespace tl
