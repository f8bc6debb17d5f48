// Many clients of a batch at once: each client runs in a forked worker
// process (a crash loses no other client's output), up to jobs at a time.
// The caller hears of each report, each client and each worker lost
// through its events, in the calling thread, as they arrive.
#pragma once

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_job.h"
#include "batch/client_run.h"

namespace qlrpt {

struct BatchEvents {
  // A report's result, as it came from its worker (or made up for a lost
  // worker's reports); line is its run log line.
  std::function<void(std::size_t client, const ReportResult& result, const std::string& line)> report_done;
  // Every report of the client has a result.
  std::function<void(std::size_t client)> client_done;
  // The worker running the client ended abnormally (how: "signal 9
  // (Killed)"); its reports not yet done are then reported failed.
  std::function<void(std::size_t client, const std::string& how)> worker_lost;
};

// A client a worker took and ended without starting (it was stopped, or its
// pipe broke) is given to another worker, this many times at most; after
// that it is reported lost.
inline constexpr int kClientRetries = 2;

struct BatchRun {
  std::vector<std::vector<ReportResult>> results;  // per client of the job, in the job's order
  bool interrupted = false;                        // stop was set: clients not started were not run
};

// Runs job.clients in up to jobs workers. stop (set from a signal handler)
// lets every worker finish its current report and start no other; the
// workers are sent SIGINT once.
BatchRun run_batch(const BatchJob& job, int jobs, const BatchEvents& events, volatile std::sig_atomic_t& stop);

}  // namespace qlrpt
