/*
 * Checks the text form of a menu store in both directions: a store turned into lines, and lines
 * read back into a store. Stores are built as raw 1600-byte files by editor_store and compared as
 * bytes again, so padding, NULs and trailing bytes count as much as the paths do.
 * read_stored_paths_text yields an empty result on success, and a fault with line and reason
 * otherwise.
 */
#include "menu/stored_sets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/menu_fixtures.h"

namespace tl {
namespace {

using testing::editor_store;

MenuStore store_of(const std::string& file) {
  MenuStore store;
  // The copy takes its length from the file, so the file must not be longer than the slots;
  // editor_store gives 20 slots of 80 bytes.
  std::memcpy(store.slots.data(), file.data(), file.size());
  build_entry_table(store);
  return store;
}

std::string file_of(const MenuStore& store) {
  return std::string(reinterpret_cast<const char*>(store.slots.data()), menu_store_size);
}

// Each stored path a line as typed, without its padding, %NAME% and all;
// read back, the store is the one it was made of, bytes 71-79 included.
TEST(StoredPathsText, MakesOneLineASlotAndGivesTheSameStoreBack) {
  const std::string tail = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
  std::string file = editor_store({"/usr/bin;/bin", "", "%HOME%/bin;%PATH%", std::string(70, 'x')});
  // Slot 1 starts at byte 80, so the tail lands on its bytes 71 to 79, just after the NUL at 70.
  file.replace(80 + 71, 9, tail);
  const MenuStore store = store_of(file);
  const std::string text = stored_paths_text(store);
  EXPECT_EQ(text, "/usr/bin;/bin\n\n%HOME%/bin;%PATH%\n" + std::string(70, 'x') + "\n" + std::string(16, '\n'));

  MenuStore back = store_of(file);
  // Spoils bytes 0 to 70 of the slots, so the final comparison fails unless reading writes text,
  // padding and NUL anew and leaves the tail alone.
  for (auto& slot : back.slots) std::fill(slot.begin(), slot.begin() + 71, std::uint8_t{'?'});
  ASSERT_FALSE(read_stored_paths_text(text, back));
  EXPECT_EQ(file_of(back), file);
}

TEST(StoredPathsText, TakesTheLineEndsOfOtherSystemsAndShortTexts) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF", "A\r\nB\r\n"},
      {"no end to the last line", "A\nB"},
      {"blanks after a path", "A   \nB\n"},
      {"empty lines past the twentieth", "A\nB" + std::string(30, '\n')},
  };
  for (const auto& c : cases) {
    MenuStore store;
    EXPECT_FALSE(read_stored_paths_text(c.text, store)) << c.name;
    EXPECT_EQ(file_of(store), editor_store({"A", "B"})) << c.name;
  }
}

// A wrong line names itself and why, and the store stays as it was.
TEST(StoredPathsText, RefusesAWrongLineAndKeepsTheStore) {
  const struct {
    std::string text;
    std::size_t line;
    std::string reason;
  } cases[] = {
      {"A\n" + std::string(71, 'x') + "\n", 2, "71 characters, but a stored path holds at most 70"},
      {"A\tB\n", 1, "character 2 is 0x09, but a stored path holds only the characters 0x20 to 0x7E"},
      {"A\rB\n", 1, "character 2 is 0x0D, but a stored path holds only the characters 0x20 to 0x7E"},
      {"C:\\D\x82S\n", 1, "character 5 is 0x82, but a stored path holds only the characters 0x20 to 0x7E"},
      {std::string("A\0B\n", 4), 1, "character 2 is 0x00, but a stored path holds only the characters 0x20 to 0x7E"},
      {std::string(20, '\n') + "/one/too/many\n", 21, "there are only 20 stored paths"},
      {"", 1, "the text is empty; twenty empty lines make twenty empty paths"},
  };
  const std::string file = editor_store({"KEPT"});
  for (const auto& c : cases) {
    MenuStore store = store_of(file);
    const auto fault = read_stored_paths_text(c.text, store);
    ASSERT_TRUE(fault) << c.reason;
    EXPECT_EQ(fault->line, c.line) << c.reason;
    EXPECT_EQ(fault->reason, c.reason);
    EXPECT_EQ(file_of(store), file) << c.reason;
  }
}

}  // namespace
}  // namespace tl
