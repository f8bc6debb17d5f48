// What became of a run, for a caller that has to tell success from failure
// (the command line's exit status): how many report entries were called and
// whether one of them failed to write its report whole, and what optional
// file it went on without.
#pragma once

#include <string>

namespace qlrpt {

struct RunOutcome {
  int entries_called = 0;
  // The first failure of the run, as shown to the user; empty when none.
  std::string failure;
  // The statement configuration the run looked for and did not find (this
  // machine's path); empty when it was there or not looked for.
  std::string missing_statement_config;

  bool failed() const { return !failure.empty(); }
  void fail(std::string reason) {
    if (failure.empty()) failure = std::move(reason);
  }
};

}  // namespace qlrpt
