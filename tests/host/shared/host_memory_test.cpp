#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "environment/environment_locator.h"
#include "host/shared/host_memory.h"
#include "host/virtual/machine.h"

namespace {

namespace fs = std::filesystem;

using Settings = std::map<std::string, std::string>;

tl::HostMemory load(const Settings& settings, const std::vector<std::string>& environment = {}) {
  return tl::load_host_memory(
      [&](const char* name) -> const char* {
        const auto found = settings.find(name);
        return found == settings.end() ? nullptr : found->second.c_str();
      },
      environment);
}

// What the locator finds in a host memory.
tl::EnvironmentInfo locate(const tl::HostMemory& host) {
  tl::VirtualMachine vm;
  vm.dos.memory = host.memory;
  vm.dos.psp_segment = host.psp_segment;
  vm.dos.version = host.version;
  tl::EnvironmentInfo info;
  tl::locate_environment(vm.dos, info);
  return info;
}

struct ImageFile : ::testing::Test {
  fs::path directory;
  ImageFile() : directory(tl::make_temporary_directory("trelvane-image-")) {}
  ~ImageFile() override {
    std::error_code ignored;
    fs::permissions(directory / "image.bin", fs::perms::owner_all, ignored);
    fs::remove_all(directory, ignored);
  }
  std::string write(const std::string& bytes) const {
    const fs::path path = directory / "image.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

// --- Settings that are not of their form --------------------------------------

TEST_F(ImageFile, MalformedSettingsEndTheRunWithOneLineNamingTheVariable) {
  const std::string image = write(std::string(64, '\0'));
  // (A FIFO or a terminal is no memory image either: see open_regular_file's
  // tests.)
  struct Case {
    Settings settings;
    const char* variable;  // the one the message names first
    const char* detail;    // part of what it says is wrong
  };
  const Case cases[] = {
      {{{"TRELVANE_MEMORY", (directory / "missing.bin").string()}, {"TRELVANE_PSP", "1000"}},
       "TRELVANE_MEMORY",
       "cannot read"},
      {{{"TRELVANE_MEMORY", directory.string()}, {"TRELVANE_PSP", "1000"}}, "TRELVANE_MEMORY", "not a regular file"},
      {{{"TRELVANE_MEMORY", image}}, "TRELVANE_MEMORY", "needs TRELVANE_PSP"},
      {{{"TRELVANE_PSP", "1000"}}, "TRELVANE_PSP", "TRELVANE_MEMORY"},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "12G4"}}, "TRELVANE_PSP", "hexadecimal"},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "12345"}}, "TRELVANE_PSP", "1 to 4 digits"},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "0x"}}, "TRELVANE_PSP", "hexadecimal"},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", " 1000"}}, "TRELVANE_PSP", "hexadecimal"},
      {{{"TRELVANE_DOSVER", "5"}}, "TRELVANE_DOSVER", "two minor digits"},
      {{{"TRELVANE_DOSVER", "3.3"}}, "TRELVANE_DOSVER", "two minor digits"},
      {{{"TRELVANE_DOSVER", "3.300"}}, "TRELVANE_DOSVER", "two minor digits"},
      {{{"TRELVANE_DOSVER", "x.30"}}, "TRELVANE_DOSVER", "two minor digits"},
      {{{"TRELVANE_DOSVER", "123.00"}}, "TRELVANE_DOSVER", "two minor digits"},
      {{{"TRELVANE_DOSVER", ".30"}}, "TRELVANE_DOSVER", "two minor digits"},
      {{{"TRELVANE_DOSVER", "3,30"}}, "TRELVANE_DOSVER", "two minor digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable + std::string(" ") + c.detail);
    try {
      load(c.settings);
      ADD_FAILURE() << "accepted";
    } catch (const tl::ProgramExit& exit) {
      EXPECT_EQ(exit.code, tl::exit_code_surroundings);
      EXPECT_EQ(exit.message.rfind("tl: ", 0), 0u) << exit.message;
      EXPECT_NE(exit.message.find(c.variable), std::string::npos) << exit.message;
      EXPECT_NE(exit.message.find(c.detail), std::string::npos) << exit.message;
      EXPECT_EQ(exit.message.find('\n'), std::string::npos) << exit.message;
    }
  }
}

TEST(HostMemorySettings, ValueInAMessageCannotReachTheTerminal) {
  try {
    load({{"TRELVANE_DOSVER", "\x1b[2J\n5.00" + std::string(200, '9')}});
    ADD_FAILURE() << "accepted";
  } catch (const tl::ProgramExit& exit) {
    EXPECT_EQ(exit.message.find('\x1b'), std::string::npos);
    EXPECT_EQ(exit.message.find('\n'), std::string::npos);
    EXPECT_NE(exit.message.find("\\x1B[2J\\x0A5.00"), std::string::npos) << exit.message;
    EXPECT_LT(exit.message.size(), 200u) << "a long value is cut";
  }
}

TEST_F(ImageFile, AcceptedForms) {
  const std::string image = write("x");
  struct Case {
    Settings settings;
    std::uint16_t psp;
    int major;
    int minor;
  };
  const Case cases[] = {
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "0A12"}, {"TRELVANE_DOSVER", "3.30"}}, 0x0A12, 3, 30},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "a12"}, {"TRELVANE_DOSVER", "3.20"}}, 0x0A12, 3, 20},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "0x0a12"}, {"TRELVANE_DOSVER", "10.05"}}, 0x0A12, 10, 5},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "FFFF"}}, 0xFFFF, 5, 0},
      {{{"TRELVANE_MEMORY", image}, {"TRELVANE_PSP", "0"}, {"TRELVANE_DOSVER", ""}}, 0, 5, 0},
  };
  for (const Case& c : cases) {
    const tl::HostMemory host = load(c.settings);
    EXPECT_EQ(host.psp_segment, c.psp);
    EXPECT_EQ(host.version.major, c.major);
    EXPECT_EQ(host.version.minor, c.minor);
  }
  // Set to nothing counts as unset: the machine is built for the run.
  EXPECT_EQ(load({{"TRELVANE_MEMORY", ""}, {"TRELVANE_PSP", ""}}, {"A=1"}).psp_segment,
            tl::build_dos_memory({"A=1"}, {5, 0}).psp_segment);
}

// --- A memory image -----------------------------------------------------------

TEST_F(ImageFile, ImageIsReadFromAddressZeroAndWhatLiesPastItsEndReadsZero) {
  std::string bytes(0x20010, '\x55');
  bytes[0x10016] = 0x34;  // a word at 1000:0016
  bytes[0x10017] = 0x12;
  const std::string path = write(bytes);
  fs::permissions(path, fs::perms::owner_read);  // only read
  const tl::HostMemory host = load({{"TRELVANE_MEMORY", path}, {"TRELVANE_PSP", "1000"}});
  EXPECT_EQ(host.memory.peek_word(0x1000, 0x16), 0x1234);
  EXPECT_EQ(host.memory.peek_word(0x2000, 0x0E), 0x5555);
  EXPECT_EQ(host.memory.peek_word(0x2000, 0x0F), 0x0055) << "the file ends after 2000:000F";
  EXPECT_EQ(host.memory.peek_word(0x9000, 0), 0);
}

TEST_F(ImageFile, ImageLargerThanTheAddressSpaceIsReadUpToItsEnd) {
  std::string bytes(tl::RealModeMemory::size + 0x1000, '\x11');
  const std::string path = write(bytes);
  const tl::HostMemory host = load({{"TRELVANE_MEMORY", path}, {"TRELVANE_PSP", "1000"}});
  EXPECT_EQ(host.memory.peek_word(0xFFFF, 0xFFFE), 0x1111);
  EXPECT_EQ(host.memory.bytes().size(), tl::RealModeMemory::size);
}

// --- The machine built for the run ------------------------------------------

TEST(BuiltDosMemory, RootEnvironmentHoldsTheProcessEnvironment) {
  const tl::EnvironmentInfo info = locate(load({}, {"A=1", "B=22"}));
  EXPECT_EQ(info.size, 160);
  EXPECT_EQ(info.used, 10);
}

TEST(BuiltDosMemory, LaidOutAsDosLaysItOut) {
  const tl::HostMemory host = tl::build_dos_memory({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"}, {5, 0});
  const tl::RealModeMemory& memory = host.memory;
  const std::uint16_t own = host.psp_segment;
  const std::uint16_t processor = memory.peek_word(own, 0x16);
  EXPECT_EQ(memory.peek_word(processor, 0x16), processor) << "the primary processor is its own parent";

  // The chain of MCBs from the first: each block behind the last, "M" up to
  // the program's own block, which is the last ("Z") and ends at A000.
  struct Block {
    std::uint16_t segment;
    std::uint16_t owner;
  };
  std::vector<Block> blocks;
  std::uint16_t mcb = 0x0253;
  for (int guard = 0; guard < 16; ++guard) {
    const std::uint8_t mark = memory.byte(tl::RealModeMemory::address(mcb, 0));
    ASSERT_TRUE(mark == 'M' || mark == 'Z') << std::hex << mcb;
    blocks.push_back({static_cast<std::uint16_t>(mcb + 1), memory.peek_word(mcb, 1)});
    const std::uint16_t next = static_cast<std::uint16_t>(mcb + memory.peek_word(mcb, 3) + 1);
    if (mark == 'Z') {
      EXPECT_EQ(next, 0xA000);
      break;
    }
    mcb = next;
  }
  ASSERT_EQ(blocks.size(), 5u);
  const std::uint16_t active = memory.peek_word(processor, 0x2C);
  const std::uint16_t program_environment = memory.peek_word(own, 0x2C);
  EXPECT_EQ(blocks[0].owner, 0x0008) << "DOS's own data";
  EXPECT_EQ(blocks[1].segment, processor);
  EXPECT_EQ(blocks[1].owner, processor);
  EXPECT_EQ(blocks[2].segment, active) << "the active environment right behind the processor";
  EXPECT_EQ(blocks[2].owner, processor);
  EXPECT_EQ(blocks[3].segment, program_environment);
  EXPECT_EQ(blocks[3].owner, own);
  EXPECT_EQ(blocks[4].segment, own);
  EXPECT_EQ(blocks[4].owner, own);

  // The program's copy of the environment, then the word count and its name.
  const std::string expected = std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\DOS\0\0\x01\0C:\\TL.EXE\0", 48);
  std::string copy;
  for (std::size_t i = 0; i < expected.size(); ++i)
    copy += static_cast<char>(
        memory.byte(tl::RealModeMemory::address(program_environment, 0) + static_cast<std::uint32_t>(i)));
  EXPECT_EQ(copy, expected);

  // DOS 3.20 takes the block behind the processor: the same one.
  tl::HostMemory dos320 = host;
  dos320.version = {3, 20};
  EXPECT_EQ(locate(dos320).segment, active);
  EXPECT_EQ(locate(host).segment, active);
}

TEST(BuiltDosMemory, EnvironmentSizedInWholeParagraphsWithinDosLimits) {
  const std::string string_100 = "V=" + std::string(98, 'v');  // 101 bytes with its zero
  const std::string string_20000 = "W=" + std::string(19998, 'w');
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::uint16_t size;
    std::uint16_t used;
  };
  const Case cases[] = {
      {"nothing", {}, 160, 2},
      {"empty strings are left out", {"", "A=1", ""}, 160, 5},
      {"two strings of 100", {string_100, string_100}, 208, 203},
      {"a string that does not fit is left out whole, a later one still goes in",
       {string_20000, string_20000, "A=1"},
       20016,
       20000 + 1 + 4 + 1},
      // 20001 + 12766 + the closing zero byte: 32768, the pair of zero bytes
      // at size - 2, which the count does not read.
      {"32768 bytes fit", {string_20000, "X=" + std::string(12763, 'x')}, 32768, 32768},
      {"32769 do not", {string_20000, "X=" + std::string(12764, 'x')}, 20016, 20002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tl::EnvironmentInfo info = locate(tl::build_dos_memory(c.environment, {5, 0}));
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.used, c.used);
  }
}

}  // namespace
