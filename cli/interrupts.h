// Ctrl-C and SIGTERM for a command that makes files (export, pack). While
// an InterruptCatch lives, either signal only records itself in a flag the
// run reads at its own checkpoints; the run then drops what it was making
// on its normal path (temporaries removed, nothing renamed into place) and
// the command ends with 128 + the signal's number (130 for Ctrl-C).
#pragma once

#include <csignal>

namespace qlrpt {

class InterruptCatch {
 public:
  InterruptCatch();
  ~InterruptCatch();
  InterruptCatch(const InterruptCatch&) = delete;
  InterruptCatch& operator=(const InterruptCatch&) = delete;

  // Zero until a signal came, then its number.
  volatile std::sig_atomic_t& flag();
  bool caught() const;
  // 128 + the signal (130 for SIGINT, 143 for SIGTERM).
  int exit_status() const;

 private:
  struct sigaction saved_int_ {}, saved_term_ {};
};

}  // namespace qlrpt
