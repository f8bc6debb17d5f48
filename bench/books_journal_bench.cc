// The books of the 32,767-account client (with 32,767 postings) written as
// a journal, paired with the trial balance of the same client to disk (mode
// "D"): each iteration runs the trial balance and the journal as fresh
// `ledgerly` processes in turn (A B A B), so that drift hits both alike. The
// time is the journal's; the counters are the median of the pairs' ratios
// journal / trial balance (of wall and of CPU time) and both processes'
// peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/large_client.h"

namespace {

using qlrpt::bench::kMaxRecords;
using qlrpt::bench::large_client;
using qlrpt::bench::median;
using qlrpt::bench::run_ledgerly;

void paired(benchmark::State& st, const std::string& format, int transactions) {
  const qlrpt::bench::LargeClient& c = large_client(kMaxRecords, transactions);
  const std::vector<std::string> trial_balance{"call", "TRIALBALANCE", c.dir, "D", "--open-report"};
  const std::vector<std::string> journal{"journal", c.dir, "-f", format, "-o", c.dir + "/../books." + format};
  std::vector<double> ratios, cpu_ratios, tb_ms, journal_ms;
  long peak = 0, tb_peak = 0;
  for (auto _ : st) {
    const auto a = run_ledgerly(trial_balance);
    const auto b = run_ledgerly(journal);
    if (a.status != 0 || b.status != 0) st.SkipWithError("ledgerly failed");
    ratios.push_back(b.seconds / a.seconds);
    if (a.cpu_seconds > 0) cpu_ratios.push_back(b.cpu_seconds / a.cpu_seconds);
    tb_ms.push_back(a.seconds * 1000);
    journal_ms.push_back(b.seconds * 1000);
    peak = std::max(peak, b.peak_rss_kib);
    tb_peak = std::max(tb_peak, a.peak_rss_kib);
    st.SetIterationTime(b.seconds);
  }
  st.counters["ratio"] = median(ratios);
  st.counters["cpu_ratio"] = median(cpu_ratios);
  st.counters["journal_ms"] = median(journal_ms);
  st.counters["tb_ms"] = median(tb_ms);
  st.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  st.counters["tb_peak_MiB"] = static_cast<double>(tb_peak) / 1024.0;
}

const bool registered = [] {
  for (const char* format : {"hledger", "beancount"})
    for (const int transactions : {0, kMaxRecords})
      benchmark::RegisterBenchmark(
          (std::string("BooksJournal/") + format + "/Paired/" + std::to_string(kMaxRecords) + "/" + std::to_string(transactions)).c_str(),
          [format, transactions](benchmark::State& st) { paired(st, format, transactions); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(qlrpt::bench::kPairs);
  return true;
}();

}  // namespace
