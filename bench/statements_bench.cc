// The financial statements on a layout of 32,767 lines (the most a 16-bit
// record number reaches), timed against their I/O floor in the same run:
// report and floor alternately (A B A B ...), the median of the pairs'
// ratios as the figure, so that a machine busy for a while slows both.
//   Statements/PairedWithFloor   in process, printed form (pages, footers)
//   Statements/Process           a whole `ledgerly call PRTCIPX`, with its peak memory
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/large_client.h"
#include "core/library.h"
#include "output/report_file.h"
#include "platform/fake_platform.h"
#include "statements/statement_run.h"
#include "testing/client_builder.h"

namespace {

using qlrpt::StatementCodeSpec;

struct LayoutClient {
  std::string dir;
  std::vector<std::string> inputs;
};

// Sections of a statement as a large group's layout has them: a heading, a
// group of cash lines, amount lines at level 1 with a zero line left out now
// and then, a subtotal, a spacing line; a total of level 9 and a new page
// every few sections.
const LayoutClient& layout_client() {
  static const LayoutClient client = [] {
    LayoutClient c;
    c.dir = (std::filesystem::temp_directory_path() / "ledgerly-bench-statements").string();
    qlrpt::ClientBuilder b(c.dir);
    b.profile({.name = "Benchmark Wholesale Supply Co.", .name2 = "Northern Division", .curdate = "113026"});
    int n = 0;
    const auto add = [&](std::string text, StatementCodeSpec code, double amount = 0) {
      qlrpt::StatementLineSpec l{.text = std::move(text), .code = qlrpt::statement_code(code)};
      l.amt[0] = amount;
      l.bal[0] = amount * 10;
      l.bal[11] = amount * 9;
      b.statement_line(l);
      ++n;
    };
    for (int section = 0; n < qlrpt::bench::kMaxRecords - 40; ++section) {
      add("Section " + std::to_string(section), {.kind = 'H', .text_column = '1', .spacing = section % 4 == 0 ? 'P' : '1', .underline = 'S'});
      add("Cash", {.kind = 'A', .text_column = '3', .currency = '$', .level = '1'});
      for (int k = 0; k < 3; ++k) add("", {.kind = 'N', .level = '1', .second_kind = 'R'}, 100.25 * (k + 1));
      add("", {.kind = 'N', .second_kind = 'T'});
      for (int k = 0; k < 20; ++k)
        add("Account " + std::to_string(section * 20 + k), {.kind = 'R', .sign = k % 5 == 0 ? 'C' : ' ', .text_column = '3', .level = '1', .zero = 'N'},
            k % 7 == 3 ? 0 : -1234.56 + 37.5 * k);
      add("Subtotal", {.kind = 'T', .text_column = '2', .underline = 'S', .level = '2'});
      add(".", {.spacing = '1'});
      if (section % 4 == 3) add("TOTAL", {.kind = 'T', .text_column = '0', .currency = '$', .underline = 'D', .level = '9'});
    }
    b.write();
    qlrpt::ClientBuilder::write_statement_config(
        c.dir, 1, {.pitch = "10", .currsym = "$", .lines = {"", "", "", "CONSOLIDATED STATEMENTS", "Prepared from the books", "without audit.", "See report."}});
    for (const char* name : {"CLIENT", "QLCIP", "CIP.NDX", "QLCONFIG.F1"}) c.inputs.push_back(c.dir + "/" + name);
    return c;
  }();
  return client;
}

void run_statement(const LayoutClient& c) {
  qlrpt::FakePlatform platform;
  platform.home = c.dir;
  platform.printer_choice = "";
  qlrpt::Library lib(platform);
  std::string dir = c.dir, mode = "P";
  lib.state().STMTTYPE = "1";
  lib.files().open_output(qlrpt::kReportFileNumber, qlrpt::report_path(dir));
  qlrpt::PRTCIPX(lib, dir, mode);
  lib.files().close_all();
}

double seconds_of(const auto& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void paired_with_floor(benchmark::State& st) {
  const LayoutClient& c = layout_client();
  run_statement(c);
  const long long bytes = qlrpt::bench::file_size(c.dir + "/report.txt");
  const std::string floor_out = c.dir + "/floor.txt";
  std::vector<double> ratios;
  double report_total = 0, floor_total = 0;
  for (auto _ : st) {
    const double a = seconds_of([&] { run_statement(c); });
    const double b = seconds_of([&] {
      benchmark::DoNotOptimize(qlrpt::bench::read_files_once(c.inputs));
      qlrpt::bench::write_file_of_size(floor_out, bytes);
    });
    ratios.push_back(a / b);
    report_total += a;
    floor_total += b;
    st.SetIterationTime(a);
  }
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  st.counters["median_ratio"] = n == 0 ? 0 : n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  st.counters["floor_ms"] = n == 0 ? 0 : floor_total / static_cast<double>(n) * 1e3;
  st.counters["report_bytes"] = static_cast<double>(bytes);
}

void process(benchmark::State& st) {
  const LayoutClient& c = layout_client();
  ::setenv("LEDGERLY_HOME", c.dir.c_str(), 1);
  long peak = 0;
  for (auto _ : st) {
    const qlrpt::bench::ProcessRun run = qlrpt::bench::run_ledgerly(
        {"call", "PRTCIPX", c.dir, "X", "--open-report", "--state", "STMTTYPE=1"});
    if (run.status != 0) st.SkipWithError("ledgerly failed");
    peak = std::max(peak, run.peak_rss_kib);
    st.SetIterationTime(run.seconds);
  }
  st.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Statements/PairedWithFloor/32767", paired_with_floor)
      ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
  benchmark::RegisterBenchmark("Statements/Process/32767", process)->Unit(benchmark::kMillisecond)->UseManualTime();
  return true;
}();

}  // namespace
