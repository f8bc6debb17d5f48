/*
 * Measures how long a report takes beside the plain work of reading its inputs and writing as many
 * bytes. Registration turns a spec into benchmarks over the given sizes; each one gets its client,
 * runs the report once untimed so that its output exists, and takes from that output the size the
 * floors must write. The loop then runs floor and report back to back, and the ratios and times
 * shown are medians over those rounds. The reported time is the report's alone, set by hand.
 */
#include "bench/support/report_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/large_client.h"
#include "core/run_context.h"
#include "output/report_file.h"
#include "platform/fake_platform.h"

namespace qlrpt::bench {

namespace {

const LargeClient& client_for(const ReportBench& spec, int n) {
  return spec.client ? spec.client(n) : large_client(spec.accounts(n), spec.transactions(n), spec.extras);
}

std::vector<std::string> inputs_of(const ReportBench& spec, const LargeClient& c) {
  if (spec.inputs.empty()) return c.input_files;
  std::vector<std::string> paths;
  for (const std::string& name : spec.inputs) paths.push_back(c.dir + "/" + name);
  return paths;
}

// What the report writes: its output file and any other it names.
long long written_bytes(const ReportBench& spec, const LargeClient& c) {
  // An empty also_written would make the path the client directory itself, so it adds 0 instead.
  return file_size(c.dir + "/" + spec.output) + (spec.also_written.empty() ? 0 : file_size(c.dir + "/" + spec.also_written));
}

// The average line of what the report writes, CR LF included: the width the
// formatting floor writes its lines at.
long long line_width(const ReportBench& spec, const LargeClient& c, long long bytes) {
  long long lines = 0;
  for (const std::string& name : {spec.output, spec.also_written}) {
    if (name.empty()) continue;
    std::FILE* f = std::fopen((c.dir + "/" + name).c_str(), "rb");
    if (!f) continue;
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) lines += std::count(buf, buf + n, '\n');
    std::fclose(f);
  }
  // With 8,200 bytes in 100 lines the width is 82. An average below 3 is raised to 3, one
  // character before CR LF, and with no line feed found the width is 80, which also avoids
  // dividing by zero.
  return lines > 0 ? std::max(3LL, bytes / lines) : 80;
}

// One run on a fresh run context, the report file open as a request leaves it.
void run_once(const ReportBench& spec, const LargeClient& c) {
  FakePlatform platform;
  if (spec.platform) spec.platform(platform, c.dir);
  RunContext ctx(platform);
  // The report takes the directory by non-const reference, so each run gets its own copy and the
  // shared client keeps its path.
  std::string dir = c.dir;
  ctx.files().open_output(kReportFileNumber, report_path(dir));
  spec.run(ctx, dir);
  // The caller measures the written files by path after this returns, so they are closed first;
  // the close is also part of the timed report.
  ctx.files().close_all();
}

// Whole processes: the floor process, then the report's, in every iteration.
void paired(benchmark::State& st, const ReportBench& spec) {
  const int n = static_cast<int>(st.range(0));
  const LargeClient& c = client_for(spec, n);
  // A first run leaves the report's size and warms the page cache alike for both.
  if (const ProcessRun first = run_ledgerly(spec.process_args(c.dir)); first.status != 0) {
    st.SkipWithError(("ledgerly ended with status " + std::to_string(first.status)).c_str());
    return;
  }
  const long long bytes = written_bytes(spec, c);
  // What the first run wrote, by hash: two builds' runs compared in their JSON.
  std::string label = spec.output + "=" + file_hash(c.dir + "/" + spec.output);
  if (!spec.also_written.empty()) label += " " + spec.also_written + "=" + file_hash(c.dir + "/" + spec.also_written);
  st.SetLabel(label);
  const std::vector<std::string> inputs = inputs_of(spec, c);
  std::vector<std::string> floor_args{c.dir + "/floor.txt", std::to_string(bytes)};
  floor_args.insert(floor_args.end(), inputs.begin(), inputs.end());
  // The formatting floor takes the line width as its third argument, ahead of the input files; the
  // plain floor gets no such argument.
  std::vector<std::string> format_args{c.dir + "/floor.txt", std::to_string(bytes), std::to_string(line_width(spec, c, bytes))};
  format_args.insert(format_args.end(), inputs.begin(), inputs.end());
  const double pause = spec.pause_ms / 1000.0;
  std::vector<double> ratios, cpu_ratios, floors, reports, formats, format_ratios, format_cpu_ratios;
  long peak = 0;
  for (auto _ : st) {
    const ProcessRun floor = run_build_program("ledgerly_io_floor", floor_args);
    const ProcessRun format = run_build_program("ledgerly_format_floor", format_args);
    const ProcessRun report = run_ledgerly(spec.process_args(c.dir));
    if (floor.status != 0 || format.status != 0 || report.status != 0) {
      st.SkipWithError(("status " + std::to_string(floor.status) + " of the floor, " + std::to_string(format.status) +
                        " of the formatting floor, " + std::to_string(report.status) + " of ledgerly").c_str());
      // After SkipWithError the loop must be left by hand, as the library does not end it.
      return;
    }
    // A run of 1.25 s with pause_ms at 1000 counts as 0.25 s. CPU time is used as measured,
    // without this subtraction.
    const double net = report.seconds - pause;
    st.SetIterationTime(net);
    floors.push_back(floor.seconds);
    formats.push_back(format.seconds);
    reports.push_back(net);
    ratios.push_back(net / floor.seconds);
    // A CPU time of 0 is raised to a microsecond so the division stays finite.
    cpu_ratios.push_back(report.cpu_seconds / std::max(floor.cpu_seconds, 1e-6));
    format_ratios.push_back(net / format.seconds);
    format_cpu_ratios.push_back(report.cpu_seconds / std::max(format.cpu_seconds, 1e-6));
    peak = std::max(peak, report.peak_rss_kib);
  }
  st.counters["format_ms"] = median(formats) * 1000.0;
  st.counters["format_ratio"] = median(format_ratios);
  st.counters["format_cpu_ratio"] = median(format_cpu_ratios);
  // The ratio is taken per round and the median after that, so a slow spell that hits a whole
  // round largely cancels. Reports of 2, 4 and 9 s over floors of 1, 4 and 3 s give 2, 1 and 3,
  // hence 2, not the 4/3 of the two medians.
  st.counters["ratio"] = median(ratios);
  st.counters["cpu_ratio"] = median(cpu_ratios);
  st.counters["report_ms"] = median(reports) * 1000.0;
  st.counters["floor_ms"] = median(floors) * 1000.0;
  st.counters["pause_ms"] = spec.pause_ms;
  st.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  st.counters["written_MB"] = static_cast<double>(bytes) / 1e6;
}

// For profiling: the report and the floor inside this process, in turn.
void in_process_paired(benchmark::State& st, const ReportBench& spec) {
  using Clock = std::chrono::steady_clock;
  const int n = static_cast<int>(st.range(0));
  const LargeClient& c = client_for(spec, n);
  run_once(spec, c);
  const long long bytes = written_bytes(spec, c);
  const std::vector<std::string> inputs = inputs_of(spec, c);
  const std::string out = c.dir + "/floor.txt";
  std::vector<double> ratios, floors;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(read_files_once(inputs));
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
  st.counters["ratio"] = median(ratios);
  st.counters["floor_ms"] = median(floors) * 1000.0;
  st.counters["written_MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

void register_report_bench(const ReportBench& spec, const std::vector<int>& sizes) {
  if (spec.process_args) {
    // The library keeps its own copy of the spec, so the caller's local may go out of scope before
    // the benchmarks run.
    auto* whole = benchmark::RegisterBenchmark((spec.name + "/Paired").c_str(), paired, spec);
    for (int n : sizes) whole->Arg(n);
    whole->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
  }
  auto* inside = benchmark::RegisterBenchmark((spec.name + "/InProcessPaired").c_str(), in_process_paired, spec);
  for (int n : sizes) inside->Arg(n);
  inside->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
}

}  // namespace qlrpt::bench
