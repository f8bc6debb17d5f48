// One set of benchmarks per report, at several client sizes:
//   <name>/InProcess/N   the report on a library instance (recording platform)
//   <name>/Process/N     the whole `ledgerly` process, with its peak memory
//   <name>/Floor/N       reading the report's input files once and writing a
//                        file of the report's size: what no run can beat
//   <name>/FloorProcess/N  the same floor as a fresh process of its own
//   <name>/Paired/N      floor and report in turn in each iteration (A B A B),
//                        so that drift hits both alike; the time is the
//                        report's, with the median of the pairs' ratios
//                        report / floor as "ratio"
// The clients are written under TMPDIR (TMPDIR=/dev/shm measures without
// the disk).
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
  // Arguments of `ledgerly` for the same run.
  std::function<std::vector<std::string>(const std::string& dir)> process_args;
  // The report's output file in the client directory.
  std::string output = "report.txt";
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
