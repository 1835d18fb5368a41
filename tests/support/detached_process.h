#pragma once
// Runs the built program as a process with no controlling terminal, as from
// a pipeline or a cron job, and collects what it wrote.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

// `program` is the built tl unless given (a name without a slash is looked
// up on the test's own PATH).
ProcessResult run_detached(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, const std::string& program = "");

// The shell words that run a program as an ordinary user, for what only
// such a user meets (a file it may not read or write): none when the tests
// do not run as root, setpriv to the unprivileged user nobody when they do,
// and no value when that cannot be done (the caller then skips).
std::optional<std::string> ordinary_user_runner();
inline constexpr unsigned ordinary_user_id = 65534;

// The process whose command line is exactly `words`, or 0.
pid_t find_process(const std::vector<std::string>& words);

}  // namespace e2e
