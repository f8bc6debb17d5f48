#include "bench/support/report_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/large_client.h"
#include "core/run_context.h"
#include "platform/fake_platform.h"
#include "output/report_file.h"

namespace qlrpt::bench {

namespace {

const LargeClient& client_for(const ReportBench& spec, int n) {
  return spec.client ? spec.client(n) : large_client(spec.accounts(n), spec.transactions(n), spec.extras);
}

// One run on a fresh instance, the report file open as a request leaves it.
void run_once(const ReportBench& spec, const LargeClient& c) {
  FakePlatform platform;
  if (spec.platform) spec.platform(platform, c.dir);
  RunContext ctx(platform);
  std::string dir = c.dir;
  ctx.files().open_output(kReportFileNumber, report_path(dir));
  spec.run(ctx, dir);
  ctx.files().close_all();
}

void in_process(benchmark::State& st, const ReportBench& spec) {
  const int n = static_cast<int>(st.range(0));
  const LargeClient& c = client_for(spec, n);
  for (auto _ : st) run_once(spec, c);
  st.counters["report_bytes"] = static_cast<double>(file_size(c.dir + "/" + spec.output));
}

void process(benchmark::State& st, const ReportBench& spec) {
  const int n = static_cast<int>(st.range(0));
  const LargeClient& c = client_for(spec, n);
  long peak = 0;
  for (auto _ : st) {
    const ProcessRun run = run_ledgerly(spec.process_args(c.dir));
    if (run.status != 0) st.SkipWithError("ledgerly failed");
    peak = std::max(peak, run.peak_rss_kib);
    st.SetIterationTime(run.seconds);
  }
  st.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

void floor(benchmark::State& st, const ReportBench& spec) {
  const int n = static_cast<int>(st.range(0));
  const LargeClient& c = client_for(spec, n);
  run_once(spec, c);  // the report's size as the report itself leaves it
  const long long bytes = file_size(c.dir + "/" + spec.output);
  const std::string out = c.dir + "/floor.txt";
  for (auto _ : st) {
    benchmark::DoNotOptimize(read_files_once(c.input_files));
    write_file_of_size(out, bytes);
  }
  st.counters["report_bytes"] = static_cast<double>(bytes);
}

// The same floor as a process of its own, started like the ledgerly runs, so
// that both pay the start of a fresh process.
void floor_process(benchmark::State& st, const ReportBench& spec) {
  const int n = static_cast<int>(st.range(0));
  const LargeClient& c = client_for(spec, n);
  run_once(spec, c);
  std::vector<std::string> args{c.dir + "/floor.txt", std::to_string(file_size(c.dir + "/" + spec.output))};
  args.insert(args.end(), c.input_files.begin(), c.input_files.end());
  for (auto _ : st) {
    const ProcessRun run = run_build_program("ledgerly_io_floor", args);
    if (run.status != 0) st.SkipWithError("ledgerly_io_floor failed");
    st.SetIterationTime(run.seconds);
  }
}

// Floor and report alternately: each pair is measured under the same load,
// and the median of the pairs' ratios is what the goals are stated in.
void paired(benchmark::State& st, const ReportBench& spec) {
  using Clock = std::chrono::steady_clock;
  const int n = static_cast<int>(st.range(0));
  const LargeClient& c = client_for(spec, n);
  run_once(spec, c);
  const long long bytes = file_size(c.dir + "/" + spec.output);
  const std::string out = c.dir + "/floor.txt";
  std::vector<double> ratios, floors;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(read_files_once(c.input_files));
    write_file_of_size(out, bytes);
    const auto t1 = Clock::now();
    run_once(spec, c);
    const auto t2 = Clock::now();
    const double floor_s = std::chrono::duration<double>(t1 - t0).count();
    const double report_s = std::chrono::duration<double>(t2 - t1).count();
    st.SetIterationTime(report_s);
    floors.push_back(floor_s);
    ratios.push_back(report_s / floor_s);
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  st.counters["ratio"] = median(ratios);
  st.counters["floor_ms"] = median(floors) * 1000.0;
  st.counters["report_bytes"] = static_cast<double>(bytes);
}

}  // namespace

void register_report_bench(const ReportBench& spec, const std::vector<int>& sizes) {
  auto* a = benchmark::RegisterBenchmark((spec.name + "/InProcess").c_str(), in_process, spec);
  auto* b = benchmark::RegisterBenchmark((spec.name + "/Process").c_str(), process, spec);
  auto* c = benchmark::RegisterBenchmark((spec.name + "/Floor").c_str(), floor, spec);
  auto* d = benchmark::RegisterBenchmark((spec.name + "/FloorProcess").c_str(), floor_process, spec);
  auto* e = benchmark::RegisterBenchmark((spec.name + "/Paired").c_str(), paired, spec);
  for (int n : sizes) {
    a->Arg(n);
    b->Arg(n);
    c->Arg(n);
    d->Arg(n);
    e->Arg(n);
  }
  e->Unit(benchmark::kMillisecond)->UseManualTime();
  a->Unit(benchmark::kMillisecond)->UseRealTime();
  b->Unit(benchmark::kMillisecond)->UseManualTime();
  c->Unit(benchmark::kMillisecond)->UseRealTime();
  d->Unit(benchmark::kMillisecond)->UseManualTime();
}

}  // namespace qlrpt::bench
