// Runs a program of the build (build/ledgerly) from an argument vector and
// collects its exit status and output.
#pragma once

#include <string>
#include <vector>

namespace qlrpt::testing {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// argv[0] is a program name of the build directory (e.g. "ledgerly");
// env holds extra NAME=VALUE settings.
ProgramRun run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

}  // namespace qlrpt::testing
