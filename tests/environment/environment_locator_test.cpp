#include <gtest/gtest.h>

#include <string_view>

#include "support/dos_memory_image.h"
#include "environment/environment_locator.h"
#include "host/virtual/machine.h"

using namespace std::string_view_literals;
using tl::test::DosMemoryImage;

namespace {

constexpr std::uint16_t own_psp = 0x1000;

struct Locator : ::testing::Test {
  tl::VirtualMachine vm;
  DosMemoryImage image{vm.dos.memory};
  Locator() { vm.dos.psp_segment = own_psp; }

  tl::EnvironmentInfo locate() {
    tl::EnvironmentInfo info;
    EXPECT_EQ(tl::locate_environment(vm.dos, info), 0);
    return info;
  }
};

// --- The walk up the parent chain -------------------------------------------

TEST_F(Locator, ParentThatIsItsOwnParentIsTheRoot) {
  image.psp(own_psp, 0x0800).psp(0x0800, 0x0800);
  EXPECT_EQ(tl::find_root_command_processor(vm.dos), 0x0800);
}

TEST_F(Locator, ChainThroughSecondaryProcessorEndsAtThePrimaryAndReportsItsEnvironment) {
  image.psp(own_psp, 0x2000)
      .psp(0x2000, 0x0800, 0x2100)  // secondary command processor
      .mcb(0x2100, 20)
      .psp(0x0800, 0x0800, 0x0900)  // primary: its own parent
      .mcb(0x0900, 10)
      .bytes(0x0900, "A=1\0B=22\0\0"sv);
  EXPECT_EQ(tl::find_root_command_processor(vm.dos), 0x0800);
  const tl::EnvironmentInfo info = locate();
  EXPECT_EQ(info.segment, 0x0900);
  EXPECT_EQ(info.size, 160);
  EXPECT_EQ(info.used, 10);
}

TEST_F(Locator, ParentWordOfZeroEndsTheWalkAtThePspThatHoldsIt) {
  image.psp(own_psp, 0x2000).psp(0x2000, 0x3000).psp(0x3000, 0);
  EXPECT_EQ(tl::find_root_command_processor(vm.dos), 0x3000);
}

// A loop of PSPs naming each other ends at the PSP whose parent word leads
// back into the part of the chain already walked.
TEST_F(Locator, LoopingChainsEnd) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> parents;  // PSP, its parent
    std::uint16_t root;
  };
  const Case cases[] = {
      {"two naming each other", {{own_psp, 0x2000}, {0x2000, 0x3000}, {0x3000, 0x2000}}, 0x3000},
      {"a loop further up", {{own_psp, 0x2000}, {0x2000, 0x3000}, {0x3000, 0x4000}, {0x4000, 0x3000}}, 0x4000},
      {"back to the program itself", {{own_psp, 0x2000}, {0x2000, own_psp}}, 0x2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tl::VirtualMachine machine;
    machine.dos.psp_segment = own_psp;
    for (const auto& [psp, parent] : c.parents) DosMemoryImage(machine.dos.memory).psp(psp, parent);
    EXPECT_EQ(tl::find_root_command_processor(machine.dos), c.root);
  }
}

// --- Which block: the pointer, or the block behind the processor -------------

TEST(LocatorVersions, PointerOrTheBlockBehindTheProcessor) {
  // The root processor at 0A00 owns 0100 paragraphs, so the block behind it
  // begins at 0B01 (20 paragraphs); its pointer names 3000 (10 paragraphs).
  constexpr std::uint16_t behind = 0x0B01;
  constexpr std::uint16_t pointer = 0x3000;
  struct Case {
    int major;
    int minor;
    std::uint16_t environment_pointer;
    std::uint16_t segment;
  };
  const Case cases[] = {
      {3, 10, pointer, pointer}, {3, 20, pointer, behind}, {3, 21, pointer, behind}, {3, 29, pointer, behind},
      {3, 30, pointer, pointer}, {4, 0, pointer, pointer}, {5, 0, pointer, pointer}, {2, 20, pointer, pointer},
      {3, 30, 0, behind},        {5, 0, 0, behind},        {3, 10, 0, behind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DOS " << c.major << "." << c.minor << ", pointer " << c.environment_pointer);
    tl::VirtualMachine vm;
    vm.dos.psp_segment = own_psp;
    vm.dos.version = {c.major, c.minor};
    DosMemoryImage(vm.dos.memory)
        .psp(own_psp, 0x0A00)
        .psp(0x0A00, 0x0A00, c.environment_pointer)
        .mcb(0x0A00, 0x0100)
        .mcb(behind, 20)
        .mcb(pointer, 10);
    tl::EnvironmentInfo info;
    tl::locate_environment(vm.dos, info);
    EXPECT_EQ(info.segment, c.segment);
    EXPECT_EQ(info.size, c.segment == behind ? 320 : 160);
  }
}

TEST_F(Locator, SegmentSumsAreSixteenBit) {
  // FF00 + 0200 + 1 wraps round to 0101.
  image.psp(own_psp, 0xFF00).psp(0xFF00, 0xFF00, 0).mcb(0xFF00, 0x0200).mcb(0x0101, 4);
  const tl::EnvironmentInfo info = locate();
  EXPECT_EQ(info.segment, 0x0101);
  EXPECT_EQ(info.size, 64);
}

// --- The block's size from its MCB --------------------------------------------

TEST_F(Locator, SizeFromTheParagraphCount) {
  struct Case {
    std::uint16_t paragraphs;
    std::uint16_t size;
  };
  // 4096 paragraphs and more do not fit a 16-bit byte count: they are held
  // at 4095 paragraphs rather than wrapped round to a few bytes.
  const Case cases[] = {{10, 160}, {2048, 32768}, {4095, 65520}, {4096, 65520}, {0xFFFF, 65520}, {0, 0}};
  image.psp(own_psp, 0x0800).psp(0x0800, 0x0800, 0x3000).filled(0x3000, 0x10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraphs);
    image.mcb(0x3000, c.paragraphs);
    const tl::EnvironmentInfo info = locate();
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.used, c.size) << "a block without a pair of zero bytes is used to its end";
  }
}

// --- The used bytes -----------------------------------------------------------

TEST(CountUsedBytes, FirstPairOfZeroBytesAtAnyAlignment) {
  struct Case {
    const char* name;
    std::string_view bytes;  // at offset 0 of a block that is 'X' otherwise
    std::uint16_t size;
    std::uint16_t used;
  };
  const Case cases[] = {
      {"empty list", "\0\0"sv, 160, 2},
      {"A=1 and B=22", "A=1\0B=22\0\0"sv, 160, 10},
      {"pair at an odd offset", "A=1\0\0"sv, 160, 5},
      {"a single zero byte is no pair", "A=1\0B\0C\0\0"sv, 160, 9},
      {"no pair", ""sv, 160, 160},
      {"pair at size - 3, the last word read", "XXXXXXXXXXXXX\0\0"sv, 16, 15},
      {"pair at size - 2 is not read", "XXXXXXXXXXXXXX\0\0"sv, 16, 16},
      {"a block of 0 bytes holds nothing", "\0\0"sv, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tl::VirtualMachine vm;
    DosMemoryImage(vm.dos.memory).filled(0x0900, 0x200).bytes(0x0900, c.bytes);
    EXPECT_EQ(tl::count_used_bytes(vm.dos, c.size, 0x0900), c.used);
  }
}

TEST(CountUsedBytes, BlockAtTheTopOfTheAddressSpaceStaysInside) {
  tl::VirtualMachine vm;
  DosMemoryImage(vm.dos.memory).filled(0xFFFF, 0x10000);
  EXPECT_EQ(tl::count_used_bytes(vm.dos, 65520, 0xFFFF), 65520);
}

}  // namespace
