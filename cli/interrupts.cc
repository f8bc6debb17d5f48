#include "cli/interrupts.h"

#include <signal.h>

#include "core/run_outcome.h"

namespace qlrpt {

namespace {

// A signal handler can reach nothing else: the one flag of the process,
// written by the handler only.
volatile std::sig_atomic_t g_caught = 0;

extern "C" void on_interrupt(int signal_number) { g_caught = signal_number; }

}  // namespace

InterruptCatch::InterruptCatch() {
  g_caught = 0;
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait (poll, a lock's sleep) wakes up at once
  ::sigaction(SIGINT, &sa, &saved_int_);
  ::sigaction(SIGTERM, &sa, &saved_term_);
}

InterruptCatch::~InterruptCatch() {
  ::sigaction(SIGINT, &saved_int_, nullptr);
  ::sigaction(SIGTERM, &saved_term_, nullptr);
}

volatile std::sig_atomic_t& InterruptCatch::flag() { return g_caught; }

bool InterruptCatch::caught() const { return g_caught != 0; }

int InterruptCatch::exit_status() const { return g_caught == SIGINT || g_caught == 0 ? kExitInterrupted : 128 + g_caught; }

}  // namespace qlrpt
