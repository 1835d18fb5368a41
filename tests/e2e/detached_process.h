#pragma once
// Runs the built program as a process with no controlling terminal, as from
// a pipeline or a cron job, and collects what it wrote.

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  int exit_code = -1;
  std::string standard_output;
  std::string standard_error;
};

ProcessResult run_detached(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment);

}  // namespace e2e
