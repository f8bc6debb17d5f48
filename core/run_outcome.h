// What became of a run, for a caller that has to tell success from failure
// (the command line's exit status): how many report entries were called and
// whether one of them failed to write its report whole.
#pragma once

#include <string>

namespace qlrpt {

struct RunOutcome {
  int entries_called = 0;
  // The first failure of the run, as shown to the user; empty when none.
  std::string failure;

  bool failed() const { return !failure.empty(); }
  void fail(std::string reason) {
    if (failure.empty()) failure = std::move(reason);
  }
};

}  // namespace qlrpt
