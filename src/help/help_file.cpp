#include "help/help_file.h"

#include <algorithm>
#include <functional>

#include "dos/letter_case.h"

namespace tl {

namespace {

std::optional<std::int32_t> find_record(HelpFileReader& file,
                                        const std::function<bool(const HelpIndexRecord&)>& wanted) {
  file.seek(0);
  const HelpUnit header = file.read_unit();
  if (!begins_with_help_mark(header.bytes, help_header_mark)) return std::nullopt;
  std::array<std::uint8_t, help_record_size> bytes{};
  while (file.read(bytes.data(), bytes.size()) == bytes.size()) {
    const HelpIndexRecord record = decode_help_record(bytes);
    if (record.offset == help_index_end) return std::nullopt;
    if (wanted(record)) return record.offset;
  }
  return std::nullopt;
}

}  // namespace

bool begins_with_help_mark(std::string_view unit, char letter) {
  return unit.size() >= 2 && unit[0] == help_mark && ascii_upper(unit[1]) == letter;
}

HelpUnitKind help_unit_kind(const HelpUnit& unit) {
  if (unit.end_of_file || begins_with_help_mark(unit.bytes, help_end_mark)) return HelpUnitKind::CategoryEnd;
  if (begins_with_help_mark(unit.bytes, help_page_mark)) return HelpUnitKind::PageBreak;
  return HelpUnitKind::Text;
}

HelpIndexRecord decode_help_record(const std::array<std::uint8_t, help_record_size>& bytes) {
  HelpIndexRecord record;
  record.number = static_cast<std::int16_t>(bytes[help_record_number] | (bytes[help_record_number + 1] << 8));
  const auto name_begin = bytes.begin() + help_record_name;
  const auto name_end = name_begin + help_record_name_size;
  const auto nul = std::find(name_begin, name_end, 0);
  if (nul != name_end) record.name = std::string(name_begin, nul);
  std::uint32_t offset = 0;
  for (int i = 3; i >= 0; --i) offset = (offset << 8) | bytes[help_record_offset + static_cast<std::size_t>(i)];
  record.offset = static_cast<std::int32_t>(offset);
  return record;
}

void HelpFileReader::seek(long offset) {
  length_ = 0;
  position_ = 0;
  at_end_ = offset < 0 || !file_.seek(offset);
}

int HelpFileReader::next_byte() {
  if (position_ == length_) {
    if (at_end_) return -1;
    length_ = file_.read(buffer_.data(), buffer_.size());
    position_ = 0;
    if (length_ == 0) {
      at_end_ = true;
      return -1;
    }
  }
  return buffer_[position_++];
}

HelpUnit HelpFileReader::read_unit() {
  HelpUnit unit;
  while (unit.bytes.size() < help_unit_limit) {
    const int byte = next_byte();
    if (byte < 0) {
      unit.end_of_file = true;
      break;
    }
    unit.bytes += static_cast<char>(byte);
    if (byte == '\n') break;
  }
  return unit;
}

std::size_t HelpFileReader::read(std::uint8_t* buffer, std::size_t size) {
  std::size_t count = 0;
  for (int byte; count < size && (byte = next_byte()) >= 0;) buffer[count++] = static_cast<std::uint8_t>(byte);
  return count;
}

std::optional<std::int32_t> find_help_category(HelpFileReader& file, int number) {
  return find_record(file, [number](const HelpIndexRecord& record) { return record.number == number; });
}

std::optional<std::int32_t> find_help_category(HelpFileReader& file, std::string_view name) {
  return find_record(
      file, [name](const HelpIndexRecord& record) { return record.name && same_ignoring_case(*record.name, name); });
}

}  // namespace tl
