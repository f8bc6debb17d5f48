/*
 * Starts child processes with posix_spawn and turns their end into a status number. Both ways of
 * running go through start_process: run_program and run_tool block in spawn until the child ends
 * and return its captured output, while start_program returns a process id at once. That id must
 * then go to wait_program or wait_program_for, which reaps the child, so it can be waited for only
 * once.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace qlrpt::testing {

pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
                    const std::string& err, bool search_path) {
  // posix_spawn wants mutable char pointers, hence the copy. The pointers lead into these strings,
  // so args must not change once cargs is filled.
  std::vector<std::string> args = argv;
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  // The extra settings first: a program reads the first of equal names.
  std::vector<std::string> envs = env;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  // Collected only after envs is complete: a growing vector moves its strings and would leave
  // earlier pointers dangling.
  std::vector<char*> cenv;
  for (auto& e : envs) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int started = search_path ? posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data())
                                  : posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so 0 is the only success and pid counts only
  // then.
  return started == 0 ? pid : -1;
}

namespace {

// Output goes to files rather than pipes, so a child that writes a lot cannot block on a full pipe
// while this waits for it. A child ended by a signal gives -1, as does one that never started.
ProgramRun spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool search_path) {
  TempDir tmp;
  const std::string out = tmp.file("out"), err = tmp.file("err");
  ProgramRun run;
  const pid_t pid = start_process(argv, env, out, err, search_path);
  if (pid > 0) {
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.out = read_file(out);
  run.err = read_file(err);
  return run;
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<std::string> args = argv;
  args[0] = std::string(LEDGERLY_BUILD_DIR) + "/" + argv[0];
  return spawn(args, env, false);
}

ProgramRun run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return spawn(argv, env, true);
}

bool has_tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // For "/usr/bin:/bin" colon is 8, then npos, which ends the loop after the last entry. Empty
    // entries are skipped.
    const std::size_t colon = dirs.find(':', start);
    const std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

int start_program(const std::vector<std::string>& argv, const std::string& err_path) {
  std::vector<std::string> args = argv;
  args[0] = std::string(LEDGERLY_BUILD_DIR) + "/" + argv[0];
  return start_process(args, {}, "/dev/null", err_path, false);
}

int wait_program(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int wait_program_for(int pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (true) {
    // WNOHANG returns 0 while the child still runs. Asking before the deadline test means a child
    // that has already ended is reported even with seconds at 0.
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      // Reaps the killed child, so no zombie is left behind.
      wait_program(pid);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qlrpt::testing
