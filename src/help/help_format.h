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

// The argument bytes after an escape sequence's letter, -1 for a letter that
// begins no sequence: + - I L X change the colours by themselves; A B F set
// them, C R place the cursor and E erases, each with one byte; D repeats a
// character, with two.
constexpr int help_escape_arguments(char letter) {
  switch (letter) {
    case '+': case '-': case 'I': case 'L': case 'X': return 0;
    case 'A': case 'B': case 'F': case 'C': case 'R': case 'E': return 1;
    case 'D': return 2;
    default: return -1;
  }
}

}  // namespace tl
