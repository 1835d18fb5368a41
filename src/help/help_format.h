#pragma once
// The help file's format, for its reader here and for the help compiler
// that writes it (tools/help_compiler), so that the two read it alike.
//
// A header line, "*I" and the file's title; an index of 36-byte records
// (category number, name, offset of the text) ended by a record whose
// offset is -1; then the categories' texts, each ended by "*E", its pages
// parted by "*P". The file is read in units of one line of at most 79
// bytes. In a text "^" opens and closes a cross-reference, and an escape
// (0x1B), a letter and the letter's argument bytes change the colours or
// the cursor.

#include <cstddef>
#include <cstdint>

namespace tl {

// A line longer than this, its line end included, is read as several units.
inline constexpr std::size_t help_unit_limit = 79;

inline constexpr std::size_t help_record_size = 36;
inline constexpr std::size_t help_record_number = 0;  // signed 16-bit, little-endian
inline constexpr std::size_t help_record_name = 2;    // 30 bytes, NUL-terminated
inline constexpr std::size_t help_record_name_size = 30;
inline constexpr std::size_t help_record_offset = 32;  // signed 32-bit, little-endian
inline constexpr std::int32_t help_index_end = -1;

// A marker is "*" and its letter, case ignored, at the start of a unit.
inline constexpr char help_mark = '*';
inline constexpr char help_header_mark = 'I';
inline constexpr char help_page_mark = 'P';
inline constexpr char help_end_mark = 'E';

// A page records at most this many cross-references; further ones are shown
// but not recorded, so they cannot be chosen.
inline constexpr std::size_t help_reference_limit = 30;
inline constexpr char help_reference_mark = '^';

inline constexpr char help_escape = 0x1B;

// The letters of the escape sequences, and what E erases.
namespace help_sequence {
inline constexpr char attr_plus = '+';
inline constexpr char attr_minus = '-';
inline constexpr char attr_set = 'A';
inline constexpr char attr_background = 'B';
inline constexpr char attr_foreground = 'F';
inline constexpr char attr_intensity = 'I';
inline constexpr char attr_blink = 'L';
inline constexpr char attr_exchange = 'X';
inline constexpr char cursor_column = 'C';
inline constexpr char cursor_row = 'R';
inline constexpr char repeat_character = 'D';
inline constexpr char erase = 'E';
inline constexpr char erase_line = 'L';
inline constexpr char erase_screen = 'S';
inline constexpr char erase_window = 'W';
}  // namespace help_sequence

// The argument bytes after an escape sequence's letter, -1 for a letter that
// begins no sequence: the colour changes + - I L X take none; A B F set
// colours, C R place the cursor and E erases, each with one byte; D repeats
// a character, with two.
constexpr int help_escape_arguments(char letter) {
  using namespace help_sequence;
  switch (letter) {
    case attr_plus:
    case attr_minus:
    case attr_intensity:
    case attr_blink:
    case attr_exchange: return 0;
    case attr_set:
    case attr_background:
    case attr_foreground:
    case cursor_column:
    case cursor_row:
    case erase: return 1;
    case repeat_character: return 2;
    default: return -1;
  }
}

}  // namespace tl
