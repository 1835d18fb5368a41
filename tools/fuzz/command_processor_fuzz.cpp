// libFuzzer target: what a wrapper's run hands the program from outside (the
// undo state, the shell's PATH, the program's environment) and the DOS
// text the program wrote, through the command processor and undo. The
// input is four texts between NUL bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/command_processor.h"
#include "host/shared/undo_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; parts.size() < 4;) {
    const std::size_t end = input.find('\0', start);
    parts.push_back(input.substr(std::min(start, input.size()), end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  parts.resize(4);
  const std::string_view undo_line = parts[0], current = parts[1], value = parts[2], dos_path = parts[3];

  // A state read back is the state written.
  const tl::UndoState state = tl::decode_undo_state(undo_line);
  const std::string encoded = tl::encode_undo_state(state);
  if (tl::decode_undo_state(encoded) != state) std::abort();
  if (encoded.find('\n') != std::string::npos) std::abort();
  // Any PATHs at all, told from one another in the line, come back byte
  // for byte.
  const tl::UndoState chain{
      {tl::UndoStep{std::string(current), std::string(value)},
       tl::UndoStep{std::string(dos_path), std::string(current)}, tl::UndoStep{std::nullopt, std::string(current)}},
      std::string(value)};
  if (tl::decode_undo_state(tl::encode_undo_state(chain)) != chain) std::abort();
  // A change pushed onto any line as it stands holds the steps that reading
  // the line whole and pushing it gives.
  {
    const tl::KeptPath kept{std::string(value)};
    const tl::UndoStep step{std::string(current), std::string(dos_path)};
    tl::UndoState whole = tl::decode_undo_state(undo_line, kept);
    tl::push_undo_step(whole, step, step.set);
    const std::string pushed = tl::push_onto_undo_line(undo_line, kept, step, step.set);
    if (pushed.size() > tl::longest_undo_state || tl::decode_undo_state(pushed, step.set) != whole) std::abort();
  }
  // And beside any copy of the PATH that a wrapper may keep.
  for (const tl::KeptPath& kept : {tl::KeptPath(std::string(current)), tl::KeptPath(std::string(value))})
    if (tl::decode_undo_state(tl::encode_undo_state(chain, kept), kept) != chain) std::abort();

  for (const tl::ShellForm form : {tl::ShellForm::posix, tl::ShellForm::cmd}) {
    tl::CommandProcessorHost host;
    host.form = form;
    host.current_path = std::string(current);
    host.variable = [&](const std::string& name) -> std::optional<std::string> {
      if (name == "PATH") return tl::dos_form_of_path(current, form);
      return name.size() % 2 ? std::optional<std::string>(value) : std::nullopt;
    };
    host.is_folder = [](const std::string& entry) { return entry.size() % 3 == 0; };
    const tl::NewPathOutcome outcome = tl::carry_new_path(host, dos_path);
    if (outcome.refusal.empty() == false && (outcome.path || !outcome.not_folders.empty())) std::abort();
    // What the shell is handed is one line, in its own form.
    if (outcome.path && (outcome.path->find('\n') != std::string::npos || outcome.path->empty())) std::abort();

    tl::UndoState next = state;
    if (outcome.path) tl::push_undo_step(next, tl::UndoStep{host.current_path, *outcome.path});
    const std::string next_line = tl::encode_undo_state(next);
    if (next_line.size() > tl::longest_undo_state && !next.steps.empty()) std::abort();
    if (tl::decode_undo_state(next_line) != next) std::abort();
    const tl::UndoOutcome undone = tl::undo_one_step(next, host.current_path, tl::host_separator(form));
    if (undone.path && undone.path->find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
