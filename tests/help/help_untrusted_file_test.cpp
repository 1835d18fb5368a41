// Help files from elsewhere: malformed files and the cases the fuzz target
// found, each run through the help display with keys that page, follow
// references and leave, on the fuzz target's harness. None may crash or
// leave the screen underneath changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/case_names.h"
#include "help/help_fuzz_case.h"
#include "help_test_support.h"

namespace tl {
namespace {

using testing::build_help_file;
using testing::help_index_end_record;
using testing::help_record;

bool run_case(std::uint8_t settings, const std::vector<std::uint8_t>& steps, const std::string& file) {
  std::string input;
  input += static_cast<char>(settings);
  input += static_cast<char>(steps.size() | 0x40);
  for (const std::uint8_t step : steps) input += static_cast<char>(step);
  input += file;
  return fuzz::run_help_fuzz_case(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

struct UntrustedCase {
  const char* name;
  std::string file;
};

class UntrustedHelpFiles : public ::testing::TestWithParam<UntrustedCase> {};

// Steps of the fuzz harness: PgDn, Down, Right, End, Enter, 'm', PgUp, Home,
// Enter, the mouse down and its left button, PgDn, Enter.
const std::vector<std::uint8_t> wandering = {1, 3, 5, 7, 8, 14, 0, 6, 8, 23, 26, 1, 8};

TEST_P(UntrustedHelpFiles, LeaveTheScreenUnderneathIntactInEveryHelpWindow) {
  for (std::uint8_t shape = 0; shape < 16; ++shape)
    EXPECT_TRUE(run_case(static_cast<std::uint8_t>(shape << 4), wandering, GetParam().file)) << "window " << int{shape};
}

const std::string record_one = help_record(1, "Menu", 0);

INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedHelpFiles,
    ::testing::
        Values(
            UntrustedCase{"Empty", ""},
            UntrustedCase{"HeaderWithoutStarI",
                          "help\n" + help_record(1, "Menu", 40) + help_index_end_record() + "text\n"},
            UntrustedCase{"HeaderOnly", "*I"},
            UntrustedCase{"HeaderOfAThousandBytes", "*I" + std::string(1000, 'h') + "\n"},
            UntrustedCase{"IndexCutShort", "*I\n" + record_one.substr(0, 20)},
            UntrustedCase{"NegativeOffset", "*I\n" + help_record(1, "Menu", -2) + help_index_end_record()},
            UntrustedCase{"MostNegativeOffset", "*I\n" + help_record(1, "Menu", INT32_MIN) + help_index_end_record()},
            UntrustedCase{"OffsetPastTheEnd", "*I\n" + help_record(1, "Menu", 1 << 30) + help_index_end_record()},
            UntrustedCase{"OffsetIntoTheIndex", "*I\n" + help_record(1, "Menu", 3) + help_index_end_record()},
            UntrustedCase{"NoEndMark", build_help_file({{1, "Menu", "^Menu^ again\n*P\nno end mark\n"}})},
            UntrustedCase{
                "LongLines",
                build_help_file({{1, "Menu", std::string(1000, 'x') + "^Menu^" + std::string(500, '^') + "\n*E\n"}})},
            UntrustedCase{
                "FortyReferences", build_help_file({{1, "Menu", repeated("^Menu^ ^m^ ^x^ ^M^\n", 10) + "*E\n"}})},
            UntrustedCase{
                "ReferencesBelowTheWindow",
                build_help_file({{1, "Menu", repeated("line\n", 30) + "^Menu^ ^Menu^\n*E\n"}})},
            UntrustedCase{"UnclosedCaret", build_help_file({{1, "Menu", "an open ^caret\n*P\nnever closed\n*E\n"}})},
            UntrustedCase{
                "EscapesCutOff", build_help_file({{1, "Menu",
                                                   "a\x1b\nb\x1b"
                                                   "D\nc\x1b"
                                                   "D*\nd\x1b"
                                                   "E\n\x1b"
                                                   "A\n*E\n"}})},
            UntrustedCase{
                "CursorAndEraseEverywhere",
                build_help_file({{1, "Menu",
                                  repeated("\x1bR\x7f\x1b"
                                           "C\xff\x1b"
                                           "ES\x1b"
                                           "EW\b\b\t\r\x1b"
                                           "D\n\x7f^Menu^\n",
                                           8) +
                                      "*E\n"}})},
            UntrustedCase{
                "NulsEverywhere", build_help_file({{1, "Menu", std::string("\0^Menu^\n*\0P\n^\0^\n*E\n", 19)}})},
            UntrustedCase{"ReferenceToItselfWithoutText", build_help_file({{1, "", "x^\n^y\n*E\n"}})},
            UntrustedCase{
                "EveryByte",
                [] {
                  std::string all;
                  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
                  return build_help_file({{1, "Menu", all + "\n" + all + "\n*E\n"}});
                }()}),
    testing::case_name);

TEST(UntrustedHelpFiles, CasesTheFuzzTargetFound) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::is_directory(TRELVANE_HELP_FUZZ_CASES));
  for (const fs::directory_entry& entry : fs::directory_iterator(TRELVANE_HELP_FUZZ_CASES)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.starts_with(".") || name == "README") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzz::run_help_fuzz_case(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        << entry.path();
  }
}

}  // namespace
}  // namespace tl
