// /SIZE in a real terminal: the report stays on the screen after the
// program has ended, with the prompt below it, for the DOS machine built for
// the run and for a memory image.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "support/dos_memory_image.h"
#include "support/e2e_files.h"
#include "support/tmux_terminal.h"
#include "host/shared/real_mode_memory.h"

namespace {

using e2e::shell_quote;
using e2e::slurp;

using e2e::TmuxTerminal;
namespace fs = std::filesystem;
using namespace std::string_view_literals;

using namespace e2e::xterm_colour;

class SizeReportInTerminal : public e2e::InTerminal {
 protected:
  // A memory image of the program at 1000 whose parent, the primary command
  // processor at 0A00, names 3000 as its environment (A=1 and B=22 in 160
  // bytes); the block behind the processor, at 0B01, holds A=1 in 320.
  static std::string write_image(const fs::path& path) {
    tl::RealModeMemory memory;
    tl::test::DosMemoryImage(memory)
        .psp(0x1000, 0x0A00)
        .psp(0x0A00, 0x0A00, 0x3000)
        .mcb(0x0A00, 0x0100)
        .mcb(0x0B01, 20)
        .bytes(0x0B01, "A=1\0\0"sv)
        .mcb(0x3000, 10)
        .bytes(0x3000, "A=1\0B=22\0\0"sv);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(memory.bytes().data()), 0x40000);
    return path.string();
  }
};

// The report of 10 bytes used of 160, as the terminal shows it after the
// program has ended.
void expect_report_of_ten_in_160(TmuxTerminal& terminal, const std::string& segment) {
  EXPECT_NE(terminal.row_text(7).find("  Active environment begins = " + segment + ":0 Hex "), std::string::npos);
  EXPECT_NE(terminal.row_text(8).find("Size of environment       = 160 bytes"), std::string::npos);
  EXPECT_NE(terminal.row_text(9).find("Used bytes                = 10 "), std::string::npos);
  EXPECT_NE(terminal.row_text(10).find("Free bytes                = 150 "), std::string::npos);
  EXPECT_NE(terminal.row_text(15).find("Environment Used = 0.062500 "), std::string::npos);

  const auto screen = terminal.cells();
  for (int column = 16; column <= 65; ++column) {
    const auto& cell = screen[12][static_cast<std::size_t>(column)];
    const bool used = column <= 18;
    EXPECT_EQ(cell.glyph, used ? "█" : "▒") << "column " << column;
    EXPECT_EQ(cell.foreground, used ? yellow : blue) << "column " << column;
    EXPECT_EQ(cell.background, black) << "column " << column;
  }
  EXPECT_EQ(screen[2][7].glyph, "┌");
  EXPECT_EQ(screen[2][7].foreground, red);
  EXPECT_EQ(screen[20][72].glyph, "┘");
  EXPECT_EQ(screen[8][10].foreground, green);
  EXPECT_EQ(screen[4][23].foreground, yellow);
  EXPECT_NE(terminal.row_text(4).find("Trelvane 2.3"), std::string::npos);

  // The prompt comes back where the program left the cursor, below the
  // report, which stays on the screen.
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.row_text(23).rfind(" $ ", 0) == 0; }));
  EXPECT_EQ(terminal.cursor_row(), 23);
  EXPECT_NE(terminal.row_text(9).find("Used bytes"), std::string::npos);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
}

TEST_F(SizeReportInTerminal, MemoryImageIsReportedAndTheReportStaysOnTheScreen) {
  TmuxTerminal terminal;
  const std::string image = write_image(terminal.drive() / "dos.bin");
  terminal.start_tl("/SIZE", "TRELVANE_MEMORY=" + shell_quote(image) + " TRELVANE_PSP=1000 TRELVANE_DOSVER=3.30");
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  expect_report_of_ten_in_160(terminal, "3000");
}

TEST_F(SizeReportInTerminal, DosThreeTwentyTakesTheBlockBehindTheProcessor) {
  TmuxTerminal terminal;
  const std::string image = write_image(terminal.drive() / "dos.bin");
  terminal.start_tl("/size", "TRELVANE_MEMORY=" + shell_quote(image) + " TRELVANE_PSP=0x1000 TRELVANE_DOSVER=3.20");
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_NE(terminal.row_text(7).find("Active environment begins = B01:0 Hex"), std::string::npos);
  EXPECT_NE(terminal.row_text(8).find("= 320 bytes"), std::string::npos);
  EXPECT_NE(terminal.row_text(9).find("= 5 "), std::string::npos);
}

// Without an image the machine is built for the run: its command processor
// holds exactly the environment the program was started with.
TEST_F(SizeReportInTerminal, BuiltMachineHoldsTheProgramsEnvironment) {
  TmuxTerminal terminal;
  const std::string drive = "TRELVANE_DRIVE=" + terminal.drive().string();
  terminal.start_tl("/SIZE", "env -i A=1 B=22 " + shell_quote(drive));
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  const std::size_t used = 4 + 5 + drive.size() + 1 + 1;
  const std::size_t size = std::max<std::size_t>(160, (used + 15) / 16 * 16);
  EXPECT_NE(terminal.row_text(8).find("Size of environment       = " + std::to_string(size) + " bytes"),
            std::string::npos);
  EXPECT_NE(terminal.row_text(9).find("Used bytes                = " + std::to_string(used) + " "), std::string::npos);
  EXPECT_NE(terminal.row_text(10).find("Free bytes                = " + std::to_string(size - used) + " "),
            std::string::npos);
  EXPECT_NE(terminal.row_text(6).find("PATH = " + std::string(55, ' ')), std::string::npos) << "no PATH";
  EXPECT_EQ(terminal.cursor_row(), 23);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
}

// A setting that cannot be used ends the run before the screen is touched.
TEST_F(SizeReportInTerminal, UnusableMemorySettingLeavesTheScreenAndEndsWithCode2) {
  TmuxTerminal terminal;
  terminal.type_line("echo earlier-output");
  ASSERT_TRUE(terminal.wait_for_text("earlier-output"));
  const std::string image = write_image(terminal.drive() / "dos.bin");
  terminal.start_tl("/SIZE", "TRELVANE_MEMORY=" + shell_quote(image) + " TRELVANE_PSP=10G0");
  EXPECT_EQ(terminal.wait_for_exit(), 2);
  EXPECT_TRUE(terminal.wait_for_text("tl: TRELVANE_PSP: \"10G0\" is not a segment in hexadecimal"));
  EXPECT_NE(terminal.screen_text().find("earlier-output"), std::string::npos);
  EXPECT_EQ(slurp(terminal.drive() / "do.bat"), "@exit");
}

}  // namespace
