// Exports of the 32,767-account trial balance and ledger in each format,
// paired with the report's own run to disk (mode "D") on the same client:
// each iteration runs the report and the export as fresh `ledgerly`
// processes in turn (A B A B), so that drift hits both alike. The time is
// the export's; the counters are the median of the pairs' ratios export /
// report (wall and CPU time) and both peak memories.
//
// Goals: CSV and JSON within 1.5 times the report's run, HTML 1.8, XLSX 8;
// memory under 16 MiB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/large_client.h"

namespace {

using qlrpt::bench::kMaxRecords;
using qlrpt::bench::large_client;
using qlrpt::bench::run_ledgerly;

struct Subject {
  const char* code;
  const char* entry;
  int transactions;
  std::vector<std::string> printed_tail;  // the entry's arguments after the client
};

void paired(benchmark::State& st, const Subject& s, const std::string& format) {
  const qlrpt::bench::LargeClient& c = large_client(kMaxRecords, s.transactions);
  std::vector<std::string> printed{"call", s.entry, c.dir};
  printed.insert(printed.end(), s.printed_tail.begin(), s.printed_tail.end());
  printed.push_back("--open-report");
  const std::vector<std::string> exported{"export", c.dir, s.code, "-o", c.dir + "/../export." + format};
  std::vector<double> ratios, cpu_ratios;
  long peak = 0, printed_peak = 0;
  for (auto _ : st) {
    const auto a = run_ledgerly(printed);
    const auto b = run_ledgerly(exported);
    if (a.status != 0 || b.status != 0) st.SkipWithError("ledgerly failed");
    ratios.push_back(b.seconds / a.seconds);
    cpu_ratios.push_back(b.cpu_seconds / std::max(a.cpu_seconds, 1e-6));
    peak = std::max(peak, b.peak_rss_kib);
    printed_peak = std::max(printed_peak, a.peak_rss_kib);
    st.SetIterationTime(b.seconds);
  }
  st.SetLabel("export." + format + "=" + qlrpt::bench::file_hash(c.dir + "/../export." + format));
  st.counters["ratio"] = qlrpt::bench::median(ratios);
  st.counters["cpu_ratio"] = qlrpt::bench::median(cpu_ratios);
  st.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
  st.counters["printed_peak_rss_MiB"] = static_cast<double>(printed_peak) / 1024.0;
}

const bool registered = [] {
  static const Subject kSubjects[] = {
      {"TB", "TRIALBALANCE", 0, {"D"}},
      {"LEDG", "PRINTLEDGER", kMaxRecords, {"D", "0"}},
  };
  for (const Subject& s : kSubjects)
    for (const char* format : {"csv", "json", "xlsx", "html"})
      benchmark::RegisterBenchmark((std::string("Export/") + s.code + "/" + format).c_str(),
                                   [&s, format](benchmark::State& st) { paired(st, s, format); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(11);
  return true;
}();

}  // namespace
