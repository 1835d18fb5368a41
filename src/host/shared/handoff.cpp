#include "host/shared/handoff.h"

namespace tl {

std::string handoff_answer(const std::optional<std::string>& path, std::string_view undo_state) {
  std::string answer = path.value_or(std::string());
  answer += '\n';
  answer += undo_state;
  answer += '\n';
  return answer;
}

}  // namespace tl
