// The start of a `ledgerly` process against a small static program's
// (bench/static_start.c), in turn (A B A B): `ledgerly --version`, and the
// year-to-date detail to disk (mode "D") of a client of twenty accounts.
// Counters: the medians of both times and of the pairs' differences
// ("over_static_ms", what the goal is stated in; "over_static_cpu_ms" of
// their CPU times, which the machine's other work barely moves).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/large_client.h"

namespace {

using qlrpt::bench::ProcessRun;

void against_static(benchmark::State& st, const std::vector<std::string>& args) {
  std::vector<double> statics, runs, over, over_cpu;
  long peak = 0;
  for (auto _ : st) {
    const ProcessRun a = qlrpt::bench::run_build_program("ledgerly_static_start", {});
    const ProcessRun b = qlrpt::bench::run_ledgerly(args);
    if (a.status != 0 || b.status != 0) {
      st.SkipWithError("a process failed");
      return;
    }
    st.SetIterationTime(b.seconds);
    statics.push_back(a.seconds);
    runs.push_back(b.seconds);
    over.push_back(b.seconds - a.seconds);
    over_cpu.push_back(b.cpu_seconds - a.cpu_seconds);
    peak = std::max(peak, b.peak_rss_kib);
  }
  st.counters["static_ms"] = qlrpt::bench::median(statics) * 1000.0;
  st.counters["ledgerly_ms"] = qlrpt::bench::median(runs) * 1000.0;
  st.counters["over_static_ms"] = qlrpt::bench::median(over) * 1000.0;
  st.counters["over_static_cpu_ms"] = qlrpt::bench::median(over_cpu) * 1000.0;
  st.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

void Version(benchmark::State& st) { against_static(st, {"--version"}); }

void TinyDisk(benchmark::State& st) {
  const qlrpt::bench::LargeClient& c = qlrpt::bench::large_client(20, 0, {.ytd_records = 20});
  against_static(st, {"call", "LEDYD", c.dir, "D", "--state", "RPTDATE=123126", "--state", "YTDSCOPE=A"});
}

BENCHMARK(Version)->Name("Startup/Version")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(51);
BENCHMARK(TinyDisk)->Name("Startup/YtdDiskTiny")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(51);

}  // namespace
