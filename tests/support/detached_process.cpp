/*
 * Starts programs outside a terminal and looks up processes for the end-to-end tests. A run goes
 * through temporary files: the child writes its two outputs there, the parent waits for it to end
 * and then reads them back whole. The rest finds a running process by its exact command line
 * through /proc, and works out which shell words drop root, trying them once before handing them
 * out.
 */
#include "support/detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "support/e2e_files.h"
#include "support/tmux_terminal.h"

extern char** environ;

namespace e2e {

// A program that cannot be started leaves exit_code at -1 with both outputs empty; nothing is
// thrown for it. The child sees just the variables in `environment`, none of the test's own.
ProcessResult run_detached(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, const std::string& program_name) {
  char out_name[] = "/tmp/trelvane-out-XXXXXX";
  char err_name[] = "/tmp/trelvane-err-XXXXXX";
  const int out = ::mkstemp(out_name);
  const int err = ::mkstemp(err_name);
  if (out < 0 || err < 0) throw std::runtime_error("mkstemp");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Files, unlike pipes, need no reader while the child runs, so waiting for it first cannot block
  // on a full pipe.
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);  // no controlling terminal

  const std::string program = program_name.empty() ? tl_program() : program_name;
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : environment) env_strings.push_back(name + "=" + value);
  // The pointers are taken once env_strings is complete, since a growing vector may move its
  // strings and leave them dangling.
  std::vector<char*> envp;
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid;
  ProcessResult result;
  // A name without a slash is looked up on this process's PATH.
  if (posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An end by signal is reported the way a shell does: SIGKILL, signal 9, gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out);
  ::close(err);
  result.standard_output = slurp(out_name);
  result.standard_error = slurp(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  return result;
}

namespace {

// The command line of a process, or none when it cannot be read: a process
// that ends while it is being read fails the read (ESRCH) and is no longer
// one to find.
std::optional<std::string> process_command_line(const std::filesystem::path& process) {
  const int file = ::open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string line;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got > 0) {
      line.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      ::close(file);
      if (got < 0) return std::nullopt;
      return line;
    }
  }
}

}  // namespace

pid_t find_process(const std::vector<std::string>& words) {
  std::string wanted;
  // /proc ends each argument with a NUL, so {"tl", "/E"} becomes "tl\0/E\0"; the words must match
  // in number, order and spelling, argv[0] included.
  for (const std::string& word : words) wanted += word + '\0';
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // An unreadable process yields no value, which never equals a string.
    if (process_command_line(entry.path()) == wanted) return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

std::optional<std::string> ordinary_user_runner() {
  if (::geteuid() != 0) return std::string();
  // Ends in "--" without a command, so that the caller can append a program and its arguments.
  const std::string runner = "setpriv --reuid=" + std::to_string(ordinary_user_id) +
                             " --regid=" + std::to_string(ordinary_user_id) + " --clear-groups --";
  std::vector<std::string> words = {"setpriv",
                                    "--reuid=" + std::to_string(ordinary_user_id),
                                    "--regid=" + std::to_string(ordinary_user_id),
                                    "--clear-groups",
                                    "--",
                                    "true"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid;
  // Runs `true` under the same options: exit code 0 shows that setpriv exists and may change the
  // user here.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return runner;
}

}  // namespace e2e
