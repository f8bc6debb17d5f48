// Runs a program of the build (build/ledgerly), or a tool found on PATH,
// from an argument vector and collects its exit status and output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qlrpt::testing {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// argv[0] is a program name of the build directory (e.g. "ledgerly");
// env holds extra NAME=VALUE settings, which win over the test's own.
ProgramRun run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// argv[0] is searched on PATH (e.g. "pdftotext"); -1 when it cannot start.
ProgramRun run_tool(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// Starts argv[0] (a path, or searched on PATH) with standard input from
// /dev/null and its output into the files out and err, without waiting; the
// process id, or -1.
pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
                    const std::string& err, bool search_path);

// Whether a tool of that name is on PATH.
bool has_tool(const std::string& name);

// Starts a program of the build (as run_program names it) without waiting,
// its standard error to err_path and its output discarded; the process id,
// or -1.
int start_program(const std::vector<std::string>& argv, const std::string& err_path);
// Waits for a started program: its exit status, or 128 + the signal that
// ended it.
int wait_program(int pid);
// Waits as wait_program at most seconds; a program still running then is
// killed (SIGKILL) and -2 is given: a hang fails the test, it never stalls it.
int wait_program_for(int pid, int seconds);

}  // namespace qlrpt::testing
