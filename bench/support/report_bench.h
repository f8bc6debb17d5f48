// One pair of benchmarks per report, at several client sizes:
//   <name>/Paired/N      what users run and what the goals are stated in: the
//                        whole `ledgerly` process against its floor process
//                        (ledgerly_io_floor: the files the report opens read
//                        once with read(2), one file of the report's size
//                        written with write(2)) and its formatting floor
//                        (ledgerly_format_floor: the same reading, then lines
//                        of the report's width made with a hand-rolled
//                        amount formatter), in turn (A B C A B C). The time
//                        is the report's; counters: the median of the pairs'
//                        ratios report / floor ("ratio"; "cpu_ratio" of their
//                        CPU times, which the machine's other work barely
//                        moves), the medians of both
//                        times, the peak memory of the report's process, a
//                        fixed pause of the report counted apart (taken off
//                        its time and shown as "pause_ms").
//   <name>/InProcessPaired/N  for profiling only: the report on a run context
//                        inside this process (recording platform, no start,
//                        no pause) against the same floor done in this
//                        process, in turn, with the median ratio.
// The clients are written under TMPDIR (TMPDIR=/dev/shm measures without
// the disk); bench/README.md has the commands and the figures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/support/large_client.h"

namespace qlrpt {
class RunContext;
class FakePlatform;
}

namespace qlrpt::bench {

struct ReportBench {
  std::string name;
  // Client size for benchmark argument n.
  std::function<int(int n)> accounts;
  std::function<int(int n)> transactions;
  ClientExtras extras{};  // profit centres, tax codes
  // Prepares the run state and calls the report (the report file is open).
  std::function<void(RunContext& ctx, std::string& dir)> run;
  // Arguments of `ledgerly` for the same run; unset, only the in-process
  // benchmark is registered.
  std::function<std::vector<std::string>(const std::string& dir)> process_args;
  // The files of the client directory the report opens, what its floor
  // reads (the client lock's GLTRAN.CTL among them); unset, the client's own
  // input files.
  std::vector<std::string> inputs;
  // The report's output file in the client directory.
  std::string output = "report.txt";
  // Another file the report writes, what its floor writes as well.
  std::string also_written;
  // A wait of the report's own (the journal's pause before delivery), taken
  // off the whole process's time and shown apart.
  int pause_ms = 0;
  // A client of the report's own kind for argument n; unset, the chart and
  // transaction client of accounts(n) and transactions(n).
  std::function<const LargeClient&(int n)> client;
  // Sets up the recording platform of each in-process run before the
  // library is made on it (a home directory, a printer choice); unset, it
  // stays as made.
  std::function<void(FakePlatform& platform, const std::string& dir)> platform;
};

void register_report_bench(const ReportBench& spec, const std::vector<int>& sizes);

}  // namespace qlrpt::bench
