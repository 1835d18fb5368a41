#include "host/shared/host_memory.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "dos/printable_text.h"
#include "host/shared/host_files.h"

namespace tl {

namespace {

constexpr const char* memory_variable = "TRELVANE_MEMORY";
constexpr const char* psp_variable = "TRELVANE_PSP";
constexpr const char* version_variable = "TRELVANE_DOSVER";

constexpr DosVersion default_version{5, 0};

// --- Memory control blocks and program segment prefixes --------------------

constexpr std::uint16_t mcb_mark_offset = 0;   // 'M', or 'Z' for the last block
constexpr std::uint16_t mcb_owner_offset = 1;  // PSP segment of the owner, 0 free
constexpr std::uint16_t mcb_size_offset = 3;   // paragraphs, the MCB not counted
constexpr std::uint16_t mcb_name_offset = 8;   // DOS 4 on: the owner's name, 8 bytes
constexpr std::uint8_t mcb_middle = 'M';
constexpr std::uint8_t mcb_last = 'Z';
constexpr std::uint16_t dos_owner = 0x0008;

constexpr std::uint16_t psp_int20_offset = 0x00;       // CD 20: INT 20h
constexpr std::uint16_t psp_memory_top_offset = 0x02;  // first segment past the program's memory
constexpr std::uint16_t psp_parent_offset = 0x16;
constexpr std::uint16_t psp_environment_offset = 0x2C;
constexpr std::uint16_t psp_dos_call_offset = 0x50;  // CD 21 CB: INT 21h, RETF
constexpr std::uint16_t psp_tail_offset = 0x80;      // length, then the tail and CR

// Where DOS 5 with its kernel in the high memory area puts things on a
// machine with 640 KiB; the exact values only need to be plausible.
constexpr std::uint16_t first_mcb_segment = 0x0253;
constexpr std::uint16_t dos_data_paragraphs = 0x00D2;
constexpr std::uint16_t command_processor_paragraphs = 0x00A2;
constexpr std::uint16_t memory_top_segment = 0xA000;

// DOS sizes the command processor's environment in whole paragraphs, 160
// bytes at least and 32768 at most.
constexpr std::size_t environment_minimum_bytes = 160;
constexpr std::size_t environment_maximum_bytes = 32768;
constexpr std::size_t paragraph = 16;

constexpr std::string_view program_name = "C:\\TL.EXE";

std::uint16_t paragraphs_for(std::size_t bytes) {
  return static_cast<std::uint16_t>((bytes + paragraph - 1) / paragraph);
}

void poke_bytes(RealModeMemory& memory, std::uint16_t segment, std::uint16_t offset, std::string_view bytes) {
  std::uint32_t at = RealModeMemory::address(segment, offset);
  for (const char byte : bytes) memory.poke_byte(at++, static_cast<std::uint8_t>(byte));
}

// The MCB of the block at `block` (the MCB is the paragraph before it).
void write_mcb(RealModeMemory& memory, std::uint16_t block, std::uint8_t mark, std::uint16_t owner,
               std::uint16_t paragraphs, std::string_view name, DosVersion version) {
  const std::uint16_t mcb = static_cast<std::uint16_t>(block - 1);
  memory.poke_byte(RealModeMemory::address(mcb, mcb_mark_offset), mark);
  memory.poke_word(mcb, mcb_owner_offset, owner);
  memory.poke_word(mcb, mcb_size_offset, paragraphs);
  if (version.major >= 4) poke_bytes(memory, mcb, mcb_name_offset, name.substr(0, 8));
}

void write_psp(RealModeMemory& memory, std::uint16_t psp, std::uint16_t parent, std::uint16_t environment) {
  poke_bytes(memory, psp, psp_int20_offset, "\xCD\x20");
  memory.poke_word(psp, psp_memory_top_offset, memory_top_segment);
  memory.poke_word(psp, psp_parent_offset, parent);
  memory.poke_word(psp, psp_environment_offset, environment);
  poke_bytes(memory, psp, psp_dos_call_offset, "\xCD\x21\xCB");
  poke_bytes(memory, psp, psp_tail_offset, std::string_view("\x00\x0D", 2));
}

// The strings of the active environment: each NAME=value and a zero byte,
// then the empty string that ends the list.
std::string environment_block(const std::vector<std::string>& environment) {
  std::string block;
  for (const std::string& entry : environment) {
    if (entry.empty()) continue;
    if (block.size() + entry.size() + 1 + 1 > environment_maximum_bytes) continue;
    block += entry;
    block += '\0';
  }
  block += '\0';
  return block;
}

// --- The settings ----------------------------------------------------------

const char* setting(const std::function<const char*(const char*)>& variable, const char* name) {
  const char* value = variable(name);
  return (value && *value) ? value : nullptr;
}

// A value as it goes into a message: quoted, its controls shown as \xNN.
std::string quoted(std::string_view value) {
  constexpr std::size_t longest = 64;
  std::string text = "\"" + printable_text(value.substr(0, longest));
  if (value.size() > longest) text += "...";
  return text + "\"";
}

[[noreturn]] void reject(std::string message) {
  throw ProgramExit{exit_code_surroundings, "tl: " + std::move(message)};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint16_t parse_psp_segment(std::string_view text) {
  std::string_view digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  unsigned value = 0;
  bool valid = !digits.empty() && digits.size() <= 4;
  for (const char c : digits) {
    const int digit = hex_digit(c);
    if (digit < 0) valid = false;
    value = value * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
  }
  if (!valid)
    reject(std::string(psp_variable) + ": " + quoted(text) +
           " is not a segment in hexadecimal, 1 to 4 digits such as 0A12");
  return static_cast<std::uint16_t>(value);
}

DosVersion parse_dos_version(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const std::size_t point = text.find('.');
  bool valid = point != std::string_view::npos && (point == 1 || point == 2) && text.size() == point + 3;
  for (std::size_t i = 0; valid && i < text.size(); ++i)
    if (i != point && !digit(text[i])) valid = false;
  if (!valid)
    reject(std::string(version_variable) + ": " + quoted(text) +
           " is not a DOS version as major.minor with two minor digits, such as 3.30");
  DosVersion version;
  version.major = 0;
  for (std::size_t i = 0; i < point; ++i) version.major = version.major * 10 + (text[i] - '0');
  version.minor = (text[point + 1] - '0') * 10 + (text[point + 2] - '0');
  return version;
}

// Reads the image into memory from address 0: at most the real-mode space,
// the rest stays 0. It must be a regular file, which is only read: a FIFO or
// a terminal (whose keystrokes would become memory) is refused at once,
// without waiting on it.
void read_memory_image(const char* path, RealModeMemory& memory) {
  const auto cannot_read = [&](const std::string& reason) {
    reject(std::string(memory_variable) + ": cannot read " + quoted(path) + ": " + reason);
  };
  FileFault fault;
  const int descriptor = open_regular_file(path_from_host_text(path), fault);
  if (descriptor < 0) cannot_read(fault.reason);
  std::vector<std::uint8_t>& bytes = memory.bytes();
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(descriptor);
      cannot_read(std::strerror(error));
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
}

}  // namespace

HostMemory build_dos_memory(const std::vector<std::string>& environment, DosVersion version) {
  HostMemory host;
  host.version = version;
  RealModeMemory& memory = host.memory;

  const std::string active = environment_block(environment);
  std::string program_environment = active;
  if (version.major >= 3) {
    program_environment += std::string("\x01\x00", 2);
    program_environment += program_name;
    program_environment += '\0';
  }

  const std::uint16_t dos_data = static_cast<std::uint16_t>(first_mcb_segment + 1);
  const std::uint16_t command_processor = static_cast<std::uint16_t>(dos_data + dos_data_paragraphs + 1);
  const std::uint16_t active_environment =
      static_cast<std::uint16_t>(command_processor + command_processor_paragraphs + 1);
  const std::uint16_t active_paragraphs = paragraphs_for(std::max(active.size(), environment_minimum_bytes));
  const std::uint16_t own_environment = static_cast<std::uint16_t>(active_environment + active_paragraphs + 1);
  const std::uint16_t own_environment_paragraphs = paragraphs_for(program_environment.size());
  const std::uint16_t own_psp = static_cast<std::uint16_t>(own_environment + own_environment_paragraphs + 1);

  write_mcb(memory, dos_data, mcb_middle, dos_owner, dos_data_paragraphs, "SD", version);
  write_mcb(memory, command_processor, mcb_middle, command_processor, command_processor_paragraphs, "COMMAND", version);
  write_psp(memory, command_processor, command_processor, active_environment);
  write_mcb(memory, active_environment, mcb_middle, command_processor, active_paragraphs, "", version);
  poke_bytes(memory, active_environment, 0, active);
  write_mcb(memory, own_environment, mcb_middle, own_psp, own_environment_paragraphs, "", version);
  poke_bytes(memory, own_environment, 0, program_environment);
  write_mcb(memory, own_psp, mcb_last, own_psp, static_cast<std::uint16_t>(memory_top_segment - own_psp), "TL",
            version);
  write_psp(memory, own_psp, command_processor, own_environment);

  host.psp_segment = own_psp;
  return host;
}

HostMemory load_host_memory(const std::function<const char*(const char*)>& variable,
                            const std::vector<std::string>& environment) {
  const char* image = setting(variable, memory_variable);
  const char* psp = setting(variable, psp_variable);
  const char* dos_version = setting(variable, version_variable);

  const DosVersion version = dos_version ? parse_dos_version(dos_version) : default_version;
  if (!image) {
    if (psp)
      reject(std::string(psp_variable) + " is set, but " + memory_variable +
             " names no memory image for it to point into");
    return build_dos_memory(environment, version);
  }
  if (!psp)
    reject(std::string(memory_variable) + " needs " + psp_variable +
           ", the segment of the program's own PSP in that image, in hexadecimal");

  HostMemory host;
  host.version = version;
  host.psp_segment = parse_psp_segment(psp);
  read_memory_image(image, host.memory);
  return host;
}

}  // namespace tl
