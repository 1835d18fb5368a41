#pragma once
// The help file: a header line beginning "*I", an index of 36-byte records
// (category number, name, offset of the text) ended by an offset of -1, and
// the categories' texts, read in units of one line of at most 79 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_services.h"
#include "help/help_format.h"

namespace tl {

struct HelpUnit {
  std::string bytes;         // up to and including a line feed, at most 79
  bool end_of_file = false;  // the end of the file was met while reading it
};

enum class HelpUnitKind { Text, PageBreak, CategoryEnd };

// "*" and the letter, the letter's case ignored, as the unit's first bytes.
bool begins_with_help_mark(std::string_view unit, char letter);
// A unit the end of the file cut off ends the category, whatever it holds.
HelpUnitKind help_unit_kind(const HelpUnit& unit);

struct HelpIndexRecord {
  std::int16_t number = 0;
  std::optional<std::string> name;  // none when the field holds no NUL
  std::int32_t offset = 0;
};

HelpIndexRecord decode_help_record(const std::array<std::uint8_t, help_record_size>& bytes);

// Reads the help file through a small buffer of its own, so a unit costs no
// call into DOS per byte.
class HelpFileReader {
 public:
  explicit HelpFileReader(DosFile& file) : file_(file) {}

  // A negative offset, or one the file cannot go to, leaves the reader at
  // the end of the file.
  void seek(long offset);
  HelpUnit read_unit();
  // Reads up to `size` bytes; returns how many there were.
  std::size_t read(std::uint8_t* buffer, std::size_t size);

 private:
  int next_byte();  // -1 at the end of the file

  DosFile& file_;
  std::array<std::uint8_t, 512> buffer_{};
  std::size_t length_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

// Searches the index from the start of the file for the first record with
// the number, or with the name (letter case ignored), and returns the
// offset of that category's text; none when the header is not "*I" or the
// index ends first.
std::optional<std::int32_t> find_help_category(HelpFileReader& file, int number);
std::optional<std::int32_t> find_help_category(HelpFileReader& file, std::string_view name);

}  // namespace tl
