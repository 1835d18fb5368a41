#include "host/windows/cmd_handoff.h"

#include <windows.h>

#include <memory>

#include "host/shared/handoff.h"
#include "host/shared/undo_state.h"

namespace tl {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

}  // namespace

// cmd.exe echoes the REM of a FOR's body as "<prompt>rem #<arguments># ",
// inside parentheses or not: the text runs from the first "#" after "rem "
// to the last "#" of that line. The arguments hold no line end (cmd ends
// the line there), so the last line that holds the REM is the one.
std::optional<std::string> echoed_arguments(std::string_view echo) {
  constexpr std::string_view rem = "rem #";
  std::optional<std::string> arguments;
  while (!echo.empty()) {
    const std::size_t end = std::min(echo.find_first_of("\r\n"), echo.size());
    const std::string_view line = echo.substr(0, end);
    if (const std::size_t at = line.find(rem); at != std::string_view::npos) {
      const std::size_t first = at + rem.size();
      const std::size_t last = line.rfind('#');
      if (last >= first) arguments = std::string(line.substr(first, last - first));
    }
    echo.remove_prefix(std::min(end + 1, echo.size()));
  }
  return arguments;
}

// The state escapes a byte as "%" and two hex digits; here that "%" is "#"
// (a "#" of the state's own doubled), and a "!" or double quote, which the
// state's form never leaves raw, goes as its own escape all the same.
std::string state_for_cmd(std::string_view state) {
  std::string kept;
  kept.reserve(state.size());
  for (const char c : state) {
    if (c == '%') {
      kept += '#';
    } else if (c == '#') {
      kept += "##";
    } else if (c == '!' || c == '"') {
      const auto byte = static_cast<unsigned char>(c);
      kept += '#';
      kept += hex_digits[byte >> 4];
      kept += hex_digits[byte & 0x0F];
    } else {
      kept += c;
    }
  }
  return kept;
}

std::string state_from_cmd(std::string_view kept) {
  std::string state;
  state.reserve(kept.size());
  for (std::size_t at = 0; at < kept.size(); ++at) {
    if (kept[at] != '#') {
      state += kept[at];
    } else if (at + 1 < kept.size() && kept[at + 1] == '#') {
      state += '#';
      ++at;
    } else {
      state += '%';
    }
  }
  return state;
}

std::string answer_for_cmd(std::string_view answer, std::size_t longest_state) {
  const std::size_t path_end = answer.find('\n');
  if (path_end == std::string_view::npos) return {};
  const std::string_view path = answer.substr(0, path_end);
  std::string_view state = answer.substr(path_end + 1);
  if (!state.empty() && state.back() == '\n') state.remove_suffix(1);
  std::string kept = state_for_cmd(state);
  if (kept.size() > longest_state) {
    UndoState steps = decode_undo_state(state);
    while (!steps.steps.empty() && kept.size() > longest_state) {
      steps.steps.erase(steps.steps.begin());
      // An undo's question goes with the step it was about, if that was
      // the only one.
      if (steps.steps.empty()) steps.asked.reset();
      kept = state_for_cmd(encode_undo_state(steps));
    }
  }
  std::string lines;
  if (!path.empty()) lines += "PATH?" + std::string(path) + "\r\n";
  lines += "tl_undo?" + kept + "\r\n";
  return lines;
}

// --- The hand-off file -------------------------------------------------------

namespace {

class CmdHandOffFile : public HandOffFile {
 public:
  explicit CmdHandOffFile(HANDLE file) : file_(file) {}
  ~CmdHandOffFile() override { CloseHandle(file_); }
  CmdHandOffFile(const CmdHandOffFile&) = delete;
  CmdHandOffFile& operator=(const CmdHandOffFile&) = delete;

  bool write_answer(std::string_view answer, FileFault& fault) override {
    const std::string lines = answer_for_cmd(answer);
    DWORD written = 0;
    if (SetFilePointer(file_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        (!lines.empty() && (!WriteFile(file_, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) ||
                            written != lines.size())) ||
        !SetEndOfFile(file_)) {
      fault = FileFault{FileProblem::Unwritable,
                        "the answer could not be written (error " + std::to_string(GetLastError()) + ")"};
      return false;
    }
    return true;
  }

 private:
  HANDLE file_;
};

}  // namespace

// tl.cmd made the file for this run, in a folder of its own: it must be
// there, a file on a disk with one name, and no link or junction (one is
// never followed).
std::unique_ptr<HandOffFile> open_handoff_file(const std::filesystem::path& path, FileFault& fault) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    fault = FileFault{FileProblem::Missing, "tl.cmd made no such file for this run"};
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      information.nNumberOfLinks != 1) {
    CloseHandle(file);
    fault = FileFault{FileProblem::NotRegular, "not a file of tl.cmd's own with one name"};
    return nullptr;
  }
  auto handoff = std::make_unique<CmdHandOffFile>(file);
  // What tl.cmd's echo left there is no answer.
  if (!handoff->write_answer({}, fault)) return nullptr;
  return handoff;
}

}  // namespace tl
