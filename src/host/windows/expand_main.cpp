// trelvane-expand.exe: the command processor's substitution of variables
// for tl.cmd, which runs it when the program's new PATH holds a "%". cmd
// cannot do it safely itself: CALL SET reads a value a second time, and a
// value holding a double quote turns its quotes inside out.
//
// It reads the batch file that TRELVANE_BATCH names ("@PATH=" and a text
// in code page 437, as the program wrote it), substitutes the variables of
// this process's environment in the text, and writes the line back in the
// same form. Exit code 0 when written; 2, with one line on standard error
// and the file left as it was, when a value holds a character that code
// page 437 cannot carry, when an entry of the current PATH would change on
// its way through (it holds %NAME%, %% or %0 to %9), or when the file is
// not what the program writes.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

#include "host/shared/code_page_437.h"
#include "host/shared/percent_expansion.h"

namespace {

std::optional<std::wstring> variable(const std::wstring& name) {
  const DWORD length = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring value(length, L'\0');
  const DWORD got = GetEnvironmentVariableW(name.c_str(), value.data(), length);
  if (got >= length) return std::nullopt;
  value.resize(got);
  return value;
}

// Code page 437 text as Windows has it.
std::wstring wide_text(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char byte : text) {
    const auto unit = static_cast<unsigned char>(byte);
    wide += static_cast<wchar_t>(unit < 0x80 ? char32_t{unit} : tl::cp437_glyph(unit));
  }
  return wide;
}

// Windows text in code page 437, or nothing when a character has no place
// there (the program would have put "?" for it).
std::optional<std::string> dos_text(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const wchar_t unit : text) {
    if (unit < 0x80) {
      bytes += static_cast<char>(unit);
    } else if (const auto byte = tl::cp437_byte(static_cast<char32_t>(unit))) {
      bytes += static_cast<char>(*byte);
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// One line on standard error, its controls shown as \xNN.
void say(std::wstring_view text) {
  std::wstring line;
  for (const wchar_t unit : text) {
    if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0)) {
      wchar_t code[8];
      std::swprintf(code, 8, L"\\x%02X", static_cast<unsigned>(unit));
      line += code;
    } else {
      line += unit;
    }
  }
  line += L"\r\n";
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(error, &mode)) {
    WriteConsoleW(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  const int length = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                         nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), length, nullptr, nullptr);
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int refuse(std::wstring_view reason) {
  say(L"tl: PATH unchanged: " + std::wstring(reason));
  return 2;
}

std::optional<std::string> read_file(const std::wstring& name) {
  std::FILE* file = _wfopen(name.c_str(), L"rb");
  if (!file) return std::nullopt;
  std::string bytes;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

bool write_file(const std::wstring& name, const std::string& bytes) {
  std::FILE* file = _wfopen(name.c_str(), L"wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main() {
  const auto batch = variable(L"TRELVANE_BATCH");
  if (!batch || batch->empty()) return refuse(L"TRELVANE_BATCH names no batch file to substitute variables in");
  const auto bytes = read_file(*batch);
  constexpr std::string_view command = "@PATH=";
  if (!bytes || bytes->compare(0, command.size(), command) != 0)
    return refuse(L"the batch file could not be read, or does not begin with \"@PATH=\"");

  // An entry that would change on its way through the batch file.
  const std::wstring path = variable(L"PATH").value_or(L"");
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring entry = path.substr(start, end - start);
    // Its "%" are ASCII: the other characters need no code page here.
    std::string ascii;
    for (const wchar_t unit : entry) ascii += unit < 0x80 ? static_cast<char>(unit) : 'x';
    if (tl::percent_expansion_changes(ascii))
      return refuse(L"the current PATH's entry '" + entry +
                    L"' holds a % that the batch file would substitute, so it cannot pass unchanged");
    start = end + 1;
  }

  std::size_t line_end = bytes->find_first_of("\r\n", command.size());
  if (line_end == std::string::npos) line_end = bytes->size();
  std::string_view text = std::string_view(*bytes).substr(command.size(), line_end - command.size());
  // The blanks that pad a stored path or the quick edit's text are no part
  // of it.
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

  std::optional<std::wstring> lost;
  const std::string expanded = tl::expand_percent_signs(text, [&](const std::string& name) -> std::optional<std::string> {
    const auto value = variable(wide_text(name));
    if (!value) return std::nullopt;
    auto dos = dos_text(*value);
    if (!dos && !lost) lost = wide_text(name);
    return dos;
  });
  if (lost) return refuse(L"the variable " + *lost + L" holds a character that code page 437 cannot carry");
  if (!write_file(*batch, std::string(command) + expanded + bytes->substr(line_end)))
    return refuse(L"the batch file could not be written");
  return 0;
}
