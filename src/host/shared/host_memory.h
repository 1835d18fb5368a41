#pragma once
// Real-mode memory for a run on the host: a memory image named by
// TRELVANE_MEMORY, or the memory of a DOS machine built for this run.
//
// TRELVANE_MEMORY  a file of raw real-mode memory from address 0, as a dump
//                  from a real machine or an emulator gives it; only read.
//                  Bytes past the file's end read as 0.
// TRELVANE_PSP     the program's own PSP segment in that image, in
//                  hexadecimal (1 to 4 digits, "0x" allowed before them).
// TRELVANE_DOSVER  the DOS version as major.minor with two minor digits
//                  (3.30, 3.20, 5.00); 5.00 when unset.
// A variable set to the empty string counts as unset.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos_services.h"
#include "host/shared/real_mode_memory.h"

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

// The memory of a DOS machine that has just loaded the program from the
// primary command processor's prompt. The memory control blocks, from the
// first:
//   DOS's own data (owner 0008)
//   the primary command processor, its own parent
//   its active environment: `environment` in order, in whole paragraphs,
//     at least 160 and at most 32768 bytes; a string that does not fit is
//     left out whole, as SET leaves it out
//   the program's environment: a copy of those strings, then (DOS 3 on) a
//     word count of 1 and the program's name
//   the program itself, the last block ("Z"), up to the end of the 640 KiB
// Empty strings are left out, since one would end the list.
HostMemory build_dos_memory(const std::vector<std::string>& environment, DosVersion version);

}  // namespace tl
