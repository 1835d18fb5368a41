// The help file reader against small hand-built files, the help compiler
// against the reader, and the help file the build makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/case_names.h"
#include "help/help_file.h"
#include "help/help_text.h"
#include "help_compiler.h"
#include "help_test_support.h"

namespace tl {
namespace {

using testing::build_help_file;
using testing::help_index_end_record;
using testing::help_record;

// A help file in memory.
class MemoryFile : public DosFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(void* buffer, std::size_t size) override {
    const std::size_t count = position_ >= bytes_.size() ? 0 : std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + std::min(position_, bytes_.size()), count);
    position_ += count;
    return count;
  }
  bool write(const void*, std::size_t) override { return false; }
  bool seek(long offset) override {
    if (offset < 0) return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
  }
  long tell() override { return static_cast<long>(position_); }
  bool close() override { return true; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// The units of a file from `offset` until one is marked as met at the end.
std::vector<HelpUnit> units_from(const std::string& bytes, long offset = 0) {
  MemoryFile file(bytes);
  HelpFileReader reader(file);
  reader.seek(offset);
  std::vector<HelpUnit> units;
  do units.push_back(reader.read_unit());
  while (!units.back().end_of_file && units.size() < 100);
  return units;
}

std::vector<std::string> texts(const std::vector<HelpUnit>& units) {
  std::vector<std::string> result;
  for (const HelpUnit& unit : units) result.push_back(unit.bytes);
  return result;
}

// --- Units -------------------------------------------------------------------

struct UnitCase {
  const char* name;
  std::string file;
  std::vector<std::string> units;  // the last one is the one the end of the file cut off
};

class HelpUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(HelpUnits, AreLinesOfAtMostSeventyNineBytes) { EXPECT_EQ(texts(units_from(GetParam().file)), GetParam().units); }

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpUnits,
    ::testing::Values(
        UnitCase{"Lines", "ab\ncd\r\n", {"ab\n", "cd\r\n", ""}}, UnitCase{"CutOffLastLine", "ab\ncd", {"ab\n", "cd"}},
        UnitCase{"Empty", "", {""}},
        UnitCase{"LongLine", std::string(100, 'x') + "\n", {std::string(79, 'x'), std::string(21, 'x') + "\n", ""}},
        UnitCase{"SeventyEightAndALineFeed", std::string(78, 'x') + "\n", {std::string(78, 'x') + "\n", ""}},
        // A full unit stops before the end of the file is met.
        UnitCase{"SeventyNineAtTheEnd", std::string(79, 'x'), {std::string(79, 'x'), ""}},
        UnitCase{"NulIsRead", std::string("a\0b\n", 4), {std::string("a\0b\n", 4), ""}}),
    testing::case_name);

TEST(HelpUnits, AUnitMetAtTheEndOfTheFileIsMarked) {
  const std::vector<HelpUnit> units = units_from("ab\ncd");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_FALSE(units[0].end_of_file);
  EXPECT_TRUE(units[1].end_of_file);
  // A full unit at the very end is not marked; the next read is.
  const std::vector<HelpUnit> full = units_from(std::string(79, 'x'));
  EXPECT_FALSE(full[0].end_of_file);
}

TEST(HelpUnits, ASeekBeforeTheFileOrPastItsEndMeetsTheEnd) {
  EXPECT_EQ(texts(units_from("ab\n", -3)), std::vector<std::string>{""});
  EXPECT_EQ(texts(units_from("ab\n", 1000)), std::vector<std::string>{""});
  EXPECT_EQ(texts(units_from("ab\ncd\n", 3)), (std::vector<std::string>{"cd\n", ""}));
}

struct KindCase {
  std::string bytes;
  bool end_of_file;
  HelpUnitKind kind;
};

TEST(HelpUnits, MarkersStandAtTheStartAndIgnoreCase) {
  const KindCase cases[] = {
      {"*P\n", false, HelpUnitKind::PageBreak},
      {"*p rest ignored\n", false, HelpUnitKind::PageBreak},
      {"*E\r\n", false, HelpUnitKind::CategoryEnd},
      {"*e", false, HelpUnitKind::CategoryEnd},
      {"*Example\n", false, HelpUnitKind::CategoryEnd},
      {"*Page\n", false, HelpUnitKind::PageBreak},
      {" *E\n", false, HelpUnitKind::Text},
      {"*\n", false, HelpUnitKind::Text},
      {"*", false, HelpUnitKind::Text},
      {"E*\n", false, HelpUnitKind::Text},
      {"text", true, HelpUnitKind::CategoryEnd},
      {"*P", true, HelpUnitKind::CategoryEnd},
      {"", true, HelpUnitKind::CategoryEnd},
      {std::string("*\0E", 3), false, HelpUnitKind::Text},
  };
  for (const KindCase& c : cases) EXPECT_EQ(help_unit_kind(HelpUnit{c.bytes, c.end_of_file}), c.kind) << c.bytes;
}

// --- The index ---------------------------------------------------------------

std::optional<std::int32_t> find_number(const std::string& bytes, int number) {
  MemoryFile file(bytes);
  HelpFileReader reader(file);
  return find_help_category(reader, number);
}

std::optional<std::int32_t> find_name(const std::string& bytes, std::string_view name) {
  MemoryFile file(bytes);
  HelpFileReader reader(file);
  return find_help_category(reader, name);
}

TEST(HelpIndex, RecordsAreLittleEndianAndTheFirstMatchCounts) {
  const std::string file = "*I\n" + help_record(0x0102, "Big", 0x01020304) + help_record(-2, "Negative", 77) +
                           help_record(5, "Five", 100) + help_record(5, "Five again", 200) + help_index_end_record();
  EXPECT_EQ(find_number(file, 0x0102), 0x01020304);
  EXPECT_EQ(find_number(file, -2), 77);
  EXPECT_EQ(find_number(file, 5), 100);
  EXPECT_EQ(find_name(file, "five again"), 200);
  EXPECT_EQ(find_name(file, "FIVE"), 100);
  EXPECT_EQ(find_number(file, 6), std::nullopt);
  EXPECT_EQ(find_name(file, "Fiv"), std::nullopt);
  EXPECT_EQ(find_name(file, "Five "), std::nullopt);
}

TEST(HelpIndex, TheEndMarkOrTheEndOfTheFileEndsTheSearch) {
  const std::string after_end =
      "*I\n" + help_record(1, "One", 10) + help_index_end_record() + help_record(2, "Two", 20);
  EXPECT_EQ(find_number(after_end, 2), std::nullopt);
  EXPECT_EQ(find_name(after_end, "Two"), std::nullopt);

  // Only the offset field makes the end mark; a record numbered -1 is an
  // ordinary one.
  const std::string minus_one_number =
      "*I\n" + help_record(-1, "M", 30) + help_record(3, "Three", 40) + help_index_end_record();
  EXPECT_EQ(find_number(minus_one_number, 3), 40);

  const std::string record = help_record(2, "Two", 20);
  const std::string cut_short = "*I\n" + help_record(1, "One", 10) + record.substr(0, 35);
  EXPECT_EQ(find_number(cut_short, 1), 10);
  EXPECT_EQ(find_number(cut_short, 2), std::nullopt);
  EXPECT_EQ(find_number("*I\n" + help_record(1, "One", 10), 2), std::nullopt);  // no end mark at all
}

TEST(HelpIndex, TheHeaderMustBeginWithStarI) {
  const std::string index = help_record(1, "One", 10) + help_index_end_record();
  EXPECT_EQ(find_number("*I anything\r\n" + index, 1), 10);
  EXPECT_EQ(find_number("*i\n" + index, 1), 10);
  for (const std::string header : {"I*\n", "\n", "*\n", " *I\n"})
    EXPECT_EQ(find_number(header + index, 1), std::nullopt) << header;
  EXPECT_EQ(find_number("", 1), std::nullopt);
  EXPECT_EQ(find_number("*I", 1), std::nullopt);
}

TEST(HelpIndex, ANameWithoutItsNulMatchesNothingAndLongReferencesNeverMatch) {
  std::string unterminated = help_record(1, "", 10);
  std::fill(unterminated.begin() + 2, unterminated.begin() + 32, 'N');
  const std::string file = "*I\n" + unterminated + help_record(2, std::string(29, 'L'), 20) + help_index_end_record();
  EXPECT_EQ(find_name(file, std::string(30, 'N')), std::nullopt);
  EXPECT_EQ(find_name(file, std::string(29, 'N')), std::nullopt);
  EXPECT_EQ(find_name(file, std::string(29, 'l')), 20);
  EXPECT_EQ(find_name(file, std::string(30, 'L')), std::nullopt);
  EXPECT_EQ(find_number(file, 1), 10);  // the number still counts
}

// --- The compiler and the reader --------------------------------------------

const char* const compiler_source =
    "@rem a small help source\n"
    "@title Test help\n"
    "@define em {ESC}I\n"
    "@category 7 First topic\n"
    "A line with ^Second^ and ^^ a caret.\n"
    "\n"
    "@page\n"
    "{em}bright{em} and {x41}\n"
    "@@ starts with an at sign\n"
    "\n"
    "\n"
    "@category 300 Second\n"
    "Back to ^first topic^.\n";

TEST(HelpCompiler, WritesWhatTheReaderFinds) {
  const HelpCompilation compiled = compile_help_source(compiler_source, "posix");
  ASSERT_EQ(compiled.errors, std::vector<std::string>{});
  const std::string& file = compiled.bytes;
  EXPECT_TRUE(file.starts_with("*I Test help\r\n"));

  const auto first = find_number(file, 7);
  const auto second = find_name(file, "SECOND");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(find_name(file, "first topic"), first);
  EXPECT_EQ(find_number(file, 300), second);

  const std::vector<std::string> first_units = texts(units_from(file, *first));
  EXPECT_EQ(
      std::vector<std::string>(first_units.begin(), first_units.begin() + 6),
      (std::vector<std::string>{"A line with ^Second^ and ^^ a caret.\r\n", "*P\r\n", "\x1bIbright\x1bI and A\r\n",
                                "@ starts with an at sign\r\n", "*E\r\n", "Back to ^first topic^.\r\n"}));
  const std::vector<std::string> second_units = texts(units_from(file, *second));
  EXPECT_EQ(second_units, (std::vector<std::string>{"Back to ^first topic^.\r\n", "*E\r\n", ""}));
}

struct CompilerErrorCase {
  std::string source;
  std::string error;
};

TEST(HelpCompiler, RefusesTextTheHelpDisplayWouldShowWrongly) {
  const std::string category = "@category 1 One\n";
  const CompilerErrorCase cases[] = {
      {category + std::string(76, 'x') + "\n", "line 2: line shows 76 columns"},
      {category + "{ESC}I{ESC}I" + std::string(74, 'x') + "\n", "line of 78 bytes does not fit one unit"},
      {category + "*Example\n", "line 2: a line beginning with *P or *E"},
      {category + "*page\n", "taken as a marker"},
      {category + "see ^One\n", "not closed on its line"},
      {category + "see ^Nowhere^\n", "line 2: cross-reference to no category: Nowhere"},
      {category + "{ESC}I ^One^\n", "escape sequence before a cross-reference"},
      {category + "^One{ESC}I^\n", "escape sequence inside a cross-reference"},
      {category + "{ESC}C{x05}x\n", "cursor and erase sequences"},
      {category + "{ESC}Q\n", "incomplete or unknown escape sequence"},
      {category + "{ESC}A\n", "incomplete or unknown escape sequence"},
      {category + "{x09}tab\n", "control byte"},
      {category + "\ttab\n", "only printable ASCII"},
      {category + "{nothing}\n", "unknown {nothing}"},
      {category + "{ESC\n", "unclosed {"},
      {category + "@page\n" +
           [] {
             std::string page;
             for (int i = 0; i < 21; ++i) page += "line\n";
             return page;
           }(),
       "line 23: more than 20 lines on a page"},
      {category +
           [] {
             std::string page;
             for (int i = 0; i < 16; ++i) page += "^One^ ^One^\n";
             return page;
           }(),
       "more than 30 cross-references on a page"},
      {"text first\n" + category, "line 1: text before the first @category"},
      {"@page\n", "@page before the first @category"},
      {category + "@category 1 Again\n", "category number 1 given twice"},
      {category + "@category 2 one\n", "category name one given twice"},
      {"@category 0 Zero\n", "category number must be 1 to 32767"},
      {"@category 40000 Big\n", "category number must be 1 to 32767"},
      {"@category 1x One\n", "bad category number"},
      {"@category 3 " + std::string(30, 'n') + "\n", "category name must be 1 to 29 characters"},
      {"@category 3\n", "needs a number and a name"},
      {"@chapter 3\n", "unknown directive @chapter"},
      {category + "@if posix\n", "line 2: @if posix has no @endif"},
      {category + "@if posix\n@if windows\n@endif\n", "line 3: @if inside @if"},
      {category + "@else\n", "line 2: @else without @if"},
      {category + "@if posix\n@else\n@else\n@endif\n", "line 4: @else without @if"},
      {category + "@endif\n", "line 2: @endif without @if"},
  };
  for (const CompilerErrorCase& c : cases) {
    const HelpCompilation compiled = compile_help_source(c.source, "posix");
    ASSERT_FALSE(compiled.errors.empty()) << "no error for:\n" << c.source;
    EXPECT_NE(compiled.errors.front().find(c.error), std::string::npos) << compiled.errors.front();
    EXPECT_TRUE(compiled.bytes.empty());
  }
}

// One source, each host's words: the lines of an @if that names the host,
// else those after its @else.
TEST(HelpCompiler, HostBlocksKeepTheLinesOfTheHostItIsCompiledFor) {
  const std::string source =
      "@category 1 One\n"
      "all hosts\n"
      "@if posix\n"
      "the files are in ~/.config/trelvane\n"
      "@else\n"
      "the files are in the root of the drive\n"
      "@endif\n"
      "@if haiku windows\n"
      "a line of two hosts\n"
      "@endif\n"
      "all hosts again\n";
  const struct {
    const char* host;
    std::vector<std::string> lines;
  } cases[] = {
      {"posix", {"all hosts\r\n", "the files are in ~/.config/trelvane\r\n", "all hosts again\r\n", "*E\r\n", ""}},
      {"windows",
       {"all hosts\r\n", "the files are in the root of the drive\r\n", "a line of two hosts\r\n", "all hosts again\r\n",
        "*E\r\n", ""}},
      {"virtual", {"all hosts\r\n", "the files are in the root of the drive\r\n", "all hosts again\r\n", "*E\r\n", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const HelpCompilation compiled = compile_help_source(source, c.host);
    ASSERT_EQ(compiled.errors, std::vector<std::string>{});
    EXPECT_EQ(texts(units_from(compiled.bytes, *find_number(compiled.bytes, 1))), c.lines);
  }
}

TEST(HelpCompiler, BlankLinesEndingAPageAreOnlySpacing) {
  std::string source = "@category 1 One\n";
  for (int i = 0; i < 20; ++i) source += "line\n";
  source += "\n\n\n@page\nsecond\n\n";
  const HelpCompilation compiled = compile_help_source(source, "posix");
  ASSERT_EQ(compiled.errors, std::vector<std::string>{});
  const std::vector<std::string> units = texts(units_from(compiled.bytes, *find_number(compiled.bytes, 1)));
  EXPECT_EQ(units[20], "*P\r\n");
  EXPECT_EQ(units[21], "second\r\n");
  EXPECT_EQ(units[22], "*E\r\n");
}

// --- The help file of the build --------------------------------------------

std::string read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every page of every category, written into the program's help window: each
// text line takes one row, a page fits the window without scrolling, and
// each cross-reference leads to a category.
TEST(HelpFileOfTheBuild, EveryPageFitsAndEveryReferenceLeads) {
  const std::string file = read_file(TRELVANE_HELP_FILE);
  ASSERT_FALSE(file.empty());
  for (const int screen : {path_menu_help_category, menu_editor_help_category, quick_edit_help_category})
    EXPECT_TRUE(find_number(file, screen)) << screen;

  MemoryFile index_file(file);
  HelpFileReader index(index_file);
  index.seek(static_cast<long>(file.find('\n') + 1));
  std::array<std::uint8_t, help_record_size> bytes{};
  int categories = 0;
  for (;;) {
    ASSERT_EQ(index.read(bytes.data(), bytes.size()), bytes.size());
    const HelpIndexRecord record = decode_help_record(bytes);
    if (record.offset == help_index_end) break;
    ++categories;
    ASSERT_TRUE(record.name);
    EXPECT_EQ(find_name(file, *record.name), record.offset) << *record.name;

    VirtualMachine vm;
    vm.run([&](Machine& machine) {
      WindowKit kit(machine);
      HelpSettings help;
      set_up_program_help(kit, help, 1);
      kit.open_window(Rect{help.top, help.left, help.bottom, help.right}, help.border_style, help.window_attr,
                      help.window_attr);
      HelpTextState state;
      int page = 0;
      MemoryFile text_file(file);
      HelpFileReader text(text_file);
      text.seek(record.offset);
      for (;;) {
        const HelpUnit unit = text.read_unit();
        const HelpUnitKind kind = help_unit_kind(unit);
        if (kind == HelpUnitKind::Text) {
          EXPECT_TRUE(unit.bytes.ends_with("\r\n")) << unit.bytes;
          render_help_line(kit, help, state, unit.bytes);
          EXPECT_EQ(kit.window_row(), state.unit_count) << *record.name << " page " << page << ": " << unit.bytes;
          EXPECT_LE(state.unit_count, 20) << *record.name << " page " << page;
          continue;
        }
        EXPECT_FALSE(unit.end_of_file) << *record.name << " has no *E";
        EXPECT_FALSE(state.reference_open) << *record.name << " page " << page;
        EXPECT_LE(state.references.size(), help_reference_limit);
        for (const HelpReference& reference : state.references)
          EXPECT_TRUE(find_name(file, reference.text)) << *record.name << ": " << reference.text;
        if (kind == HelpUnitKind::CategoryEnd) break;
        ++page;
        kit.window_clear(help.window_attr);
        state.unit_count = 0;
        state.references.clear();
      }
    });
  }
  EXPECT_GE(categories, 6);
}

// DOS's facts where they hold, the host's own where they do not: where the
// files are, the letters of a typed path, what the wrapper does with do.bat.
TEST(HelpFileOfTheBuild, TellsTheFactsOfItsHost) {
  const std::string file = read_file(TRELVANE_HELP_FILE);
  const bool posix = std::string_view(TRELVANE_HELP_HOST) == "posix";
  const struct {
    const char* text;
    bool on_posix;
  } facts[] = {
      {"~/.config/trelvane", true},   {"reads DO.BAT as data", true},
      {"its letters as typed", true}, {"The root of the drive is TRELVANE_DRIVE, else your home directory", false},
      {"written in capitals", false}, {"wrapper that started Trelvane runs that file", false},
  };
  for (const auto& fact : facts)
    EXPECT_EQ(file.find(fact.text) != std::string::npos, fact.on_posix == posix) << fact.text;
}

TEST(HelpFileOfTheBuild, IsWhatTheCompilerMakesOfTheSource) {
  const HelpCompilation compiled = compile_help_source(read_file(TRELVANE_HELP_SOURCE), TRELVANE_HELP_HOST);
  EXPECT_EQ(compiled.errors, std::vector<std::string>{});
  EXPECT_TRUE(compiled.bytes == read_file(TRELVANE_HELP_FILE));
}

}  // namespace
}  // namespace tl
