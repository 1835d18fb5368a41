#pragma once
// Real-mode memory for a run on the host: a memory image named by
// TRELVANE_MEMORY, or the memory of a DOS machine built for this run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/real_mode_memory.h"

namespace tl {

struct HostMemory {
  RealModeMemory memory;
  std::uint16_t psp_segment = 0;
  DosVersion version;
};

// `variable` looks up one host environment variable (null when unset);
// `environment` is the process's environment strings in order. A setting that
// is not of its form ends the program with exit code 2 and a message.
HostMemory load_host_memory(const std::function<const char*(const char*)>& variable,
                            const std::vector<std::string>& environment);

}  // namespace tl
