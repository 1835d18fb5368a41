#include "help_compiler.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "dos/letter_case.h"
#include "help/help_format.h"

namespace tl {

namespace {

constexpr char header_mark[] = {help_mark, help_header_mark, ' ', '\0'};
constexpr std::string_view line_end = "\r\n";
constexpr char page_mark[] = {help_mark, help_page_mark, '\0'};
constexpr char end_mark[] = {help_mark, help_end_mark, '\0'};

constexpr std::size_t unit_limit = help_unit_limit;  // a unit, line end included
constexpr int line_width = 75;                       // a line longer than this wraps in the help window
constexpr std::size_t page_lines = 20;               // a longer page scrolls
constexpr std::size_t page_references = help_reference_limit;
constexpr std::size_t name_limit = help_record_name_size - 1;  // and its NUL
constexpr std::size_t record_size = help_record_size;
constexpr std::size_t name_field = help_record_name_size;
// A record is written as its number (2 bytes), its name, its offset (4).
static_assert(help_record_number == 0 && help_record_name == 2 && help_record_offset == help_record_name + name_field &&
              help_record_offset + 4 == record_size);
constexpr int lowest_number = 1;
constexpr int highest_number = 32767;

constexpr char escape = help_escape;
constexpr char caret = help_reference_mark;

struct Reference {
  std::string name;
  int source_line;
};

struct Line {
  std::string bytes;
  int source_line;
};

struct Page {
  std::vector<Line> lines;
  std::vector<Reference> references;
};

struct Category {
  int number;
  std::string name;
  int source_line;
  std::vector<Page> pages{Page{}};
};

void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

class Compiler {
 public:
  explicit Compiler(std::string_view host) : host_(host) {}

  HelpCompilation run(std::string_view source) {
    int number = 0;
    while (!source.empty()) {
      const std::size_t end = source.find('\n');
      std::string_view line = source.substr(0, end);
      source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
      ++number;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
      source_line(line, number);
    }
    if (condition_) error(condition_->source_line, "@if " + condition_->hosts + " has no @endif");
    if (!categories_.empty()) trim_page();
    check_pages();
    HelpCompilation result;
    result.errors = std::move(errors_);
    if (result.errors.empty()) result.bytes = write_file();
    return result;
  }

 private:
  void error(int line, const std::string& message) {
    errors_.push_back("line " + std::to_string(line) + ": " + message);
  }

  // Whether a host's line: "@if posix" ... "@else" ... "@endif" keep the
  // lines of the host the help is compiled for, and only those.
  bool host_line(std::string_view line, int number) {
    if (line.starts_with("@if ")) {
      if (condition_) error(number, "@if inside @if");
      const std::string hosts(line.substr(4));
      bool named = false;
      for (std::size_t start = 0; start < hosts.size();) {
        const std::size_t end = std::min(hosts.find(' ', start), hosts.size());
        named = named || hosts.substr(start, end - start) == host_;
        start = end + 1;
      }
      condition_ = Condition{hosts, number, named, false};
    } else if (line == "@else") {
      if (!condition_ || condition_->in_else) {
        error(number, "@else without @if");
      } else {
        condition_->in_else = true;
        condition_->taken = !condition_->taken;
      }
    } else if (line == "@endif") {
      if (!condition_) error(number, "@endif without @if");
      condition_.reset();
    } else {
      return condition_ && !condition_->taken;
    }
    return true;
  }

  void source_line(std::string_view line, int number) {
    if (host_line(line, number)) return;
    if (line.starts_with("@@")) return text_line(line.substr(1), number);
    if (!line.starts_with("@")) return text_line(line, number);
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(1, space == std::string_view::npos ? std::string_view::npos : space - 1);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (word == "rem") return;
    if (word == "title") {
      if (auto bytes = expand(rest, number)) title_ = *bytes;
    } else if (word == "define") {
      const std::size_t gap = rest.find(' ');
      const std::string name(rest.substr(0, gap));
      if (name.empty()) return error(number, "@define needs a name");
      if (auto bytes = expand(gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 1), number))
        defines_[name] = *bytes;
    } else if (word == "category") {
      category(rest, number);
    } else if (word == "page") {
      if (categories_.empty()) return error(number, "@page before the first @category");
      trim_page();
      categories_.back().pages.emplace_back();
    } else {
      error(number, "unknown directive @" + std::string(word));
    }
  }

  void category(std::string_view rest, int number) {
    const std::size_t gap = rest.find(' ');
    if (gap == std::string_view::npos) return error(number, "@category needs a number and a name");
    int value = 0;
    for (const char c : rest.substr(0, gap)) {
      if (c < '0' || c > '9' || value > highest_number) return error(number, "bad category number");
      value = value * 10 + (c - '0');
    }
    std::string_view name = rest.substr(gap + 1);
    while (name.starts_with(' ')) name.remove_prefix(1);
    if (value < lowest_number || value > highest_number) return error(number, "category number must be 1 to 32767");
    if (name.empty() || name.size() > name_limit) return error(number, "category name must be 1 to 29 characters");
    for (const Category& other : categories_) {
      if (other.number == value) return error(number, "category number " + std::to_string(value) + " given twice");
      if (same_ignoring_case(other.name, name))
        return error(number, "category name " + std::string(name) + " given twice");
    }
    trim_page();
    categories_.push_back(Category{value, std::string(name), number});
  }

  // Blank lines at the end of a page are only spacing in the source.
  void trim_page() {
    if (categories_.empty()) return;
    auto& lines = categories_.back().pages.back().lines;
    while (!lines.empty() && lines.back().bytes.empty()) lines.pop_back();
  }

  std::optional<std::string> expand(std::string_view text, int number) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
        bytes += '{';
        ++i;
      } else if (c == '{') {
        const std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
          error(number, "unclosed {");
          return std::nullopt;
        }
        const std::string name(text.substr(i + 1, close - i - 1));
        if (name == "ESC") {
          bytes += escape;
        } else if (name.size() == 3 && name[0] == 'x' && std::isxdigit(static_cast<unsigned char>(name[1])) &&
                   std::isxdigit(static_cast<unsigned char>(name[2]))) {
          bytes += static_cast<char>(std::stoi(name.substr(1), nullptr, 16));
        } else if (const auto found = defines_.find(name); found != defines_.end()) {
          bytes += found->second;
        } else {
          error(number, "unknown {" + name + "}");
          return std::nullopt;
        }
        i = close;
      } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        error(number, "only printable ASCII in the source; use {xHH} for other bytes");
        return std::nullopt;
      } else {
        bytes += c;
      }
    }
    return bytes;
  }

  void text_line(std::string_view line, int number) {
    if (categories_.empty()) {
      if (!line.empty()) error(number, "text before the first @category");
      return;
    }
    const std::optional<std::string> bytes = expand(line, number);
    if (!bytes) return;
    Page& page = categories_.back().pages.back();
    if (!check_line(*bytes, number, page)) return;
    page.lines.push_back(Line{*bytes, number});
  }

  // What the help display will make of the line: its width, its
  // cross-references, and whether it would be taken as a marker.
  bool check_line(const std::string& bytes, int number, Page& page) {
    if (bytes.size() >= 2 && bytes[0] == help_mark &&
        (ascii_upper(bytes[1]) == help_page_mark || ascii_upper(bytes[1]) == help_end_mark)) {
      error(number, "a line beginning with *P or *E would be taken as a marker");
      return false;
    }
    if (bytes.size() + line_end.size() > unit_limit) {
      error(number, "line of " + std::to_string(bytes.size()) + " bytes does not fit one unit");
      return false;
    }
    int width = 0;
    bool escaped = false;
    std::optional<std::size_t> open;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == escape) {
        const int arguments = i + 1 < bytes.size() ? help_escape_arguments(bytes[i + 1]) : -1;
        if (arguments < 0 || i + 2 + static_cast<std::size_t>(arguments) > bytes.size()) {
          error(number, "incomplete or unknown escape sequence");
          return false;
        }
        if (open) {
          error(number, "escape sequence inside a cross-reference");
          return false;
        }
        if (bytes[i + 1] == 'D') width += static_cast<unsigned char>(bytes[i + 3]);
        if (bytes[i + 1] == 'C' || bytes[i + 1] == 'R' || bytes[i + 1] == 'E') {
          error(number, "cursor and erase sequences are not used in help text");
          return false;
        }
        escaped = true;
        i += 1 + static_cast<std::size_t>(arguments);
      } else if (c == caret && i + 1 < bytes.size() && bytes[i + 1] == caret) {
        if (open) {
          error(number, "^^ inside a cross-reference");
          return false;
        }
        ++width;
        ++i;
      } else if (c == caret && !open) {
        if (escaped) {
          error(number, "an escape sequence before a cross-reference on its line misplaces it");
          return false;
        }
        open = i + 1;
      } else if (c == caret) {
        const std::string name = bytes.substr(*open, i - *open);
        page.references.push_back(Reference{name, number});
        open.reset();
      } else if (static_cast<unsigned char>(c) < 0x20) {
        error(number, "control byte in help text");
        return false;
      } else {
        ++width;
      }
    }
    if (open) {
      error(number, "cross-reference not closed on its line");
      return false;
    }
    if (width > line_width) {
      error(number, "line shows " + std::to_string(width) + " columns, more than 75");
      return false;
    }
    return true;
  }

  void check_pages() {
    for (const Category& category : categories_) {
      for (const Page& page : category.pages) {
        if (page.lines.size() > page_lines) error(page.lines[page_lines].source_line, "more than 20 lines on a page");
        if (page.references.size() > page_references)
          error(page.references[page_references].source_line, "more than 30 cross-references on a page");
        for (const Reference& reference : page.references) {
          bool found = false;
          for (const Category& target : categories_) found = found || same_ignoring_case(target.name, reference.name);
          if (!found) error(reference.source_line, "cross-reference to no category: " + reference.name);
        }
      }
    }
  }

  std::string write_file() {
    std::string header = std::string(header_mark) + title_ + std::string(line_end);
    if (header.size() > unit_limit) header = std::string(header_mark) + std::string(line_end);
    std::string texts;
    std::string index;
    const std::size_t text_start = header.size() + (categories_.size() + 1) * record_size;
    for (const Category& category : categories_) {
      put_le(index, static_cast<std::uint16_t>(category.number), 2);
      std::string name = category.name;
      name.resize(name_field, '\0');
      index += name;
      put_le(index, static_cast<std::uint32_t>(text_start + texts.size()), 4);
      for (std::size_t p = 0; p < category.pages.size(); ++p) {
        if (p > 0) texts += std::string(page_mark) + std::string(line_end);
        for (const Line& line : category.pages[p].lines) texts += line.bytes + std::string(line_end);
      }
      texts += std::string(end_mark) + std::string(line_end);
    }
    index += std::string(record_size - 4, '\0');
    put_le(index, static_cast<std::uint32_t>(help_index_end), 4);
    return header + index + texts;
  }

  struct Condition {
    std::string hosts;
    int source_line;
    bool taken;
    bool in_else;
  };

  std::string host_;
  std::optional<Condition> condition_;
  std::vector<Category> categories_;
  std::map<std::string, std::string> defines_;
  std::string title_ = "Trelvane help";
  std::vector<std::string> errors_;
};

}  // namespace

HelpCompilation compile_help_source(std::string_view source, std::string_view host) {
  return Compiler(host).run(source);
}

}  // namespace tl
