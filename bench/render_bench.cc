// The printed trial balance of 32,767 accounts rendered as a PDF and as
// terminal text, timed against its I/O floor (reading the report file once
// and writing a file of the rendering's size) in one run, A B A B. Counters:
// the rendering's size, the floor's time and the median of the pairs'
// ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "bench/support/large_client.h"
#include "core/run_context.h"
#include "output/report_file.h"
#include "platform/fake_platform.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "print/text_render.h"
#include "reports/balances/trial_balance.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The printer form of the report, written once.
const std::string& printed_trial_balance() {
  static const std::string path = [] {
    const qlrpt::bench::LargeClient& c = qlrpt::bench::large_client(qlrpt::bench::kMaxRecords, 0);
    qlrpt::FakePlatform platform;  // no printer chosen: the file stays as written
    qlrpt::RunContext ctx(platform);
    std::string dir = c.dir, mode = "P";
    ctx.state().PRTDEST = "P";
    ctx.files().open_output(qlrpt::kReportFileNumber, qlrpt::report_path(dir));
    qlrpt::TRIALBALANCE(ctx, dir, mode);
    ctx.files().close_all();
    return c.dir + "/report.txt";
  }();
  return path;
}

template <typename Render>
void render_against_floor(benchmark::State& st, Render render) {
  const std::string& report = printed_trial_balance();
  const std::string out = report + ".rendered", floor_out = report + ".floor";
  std::vector<double> ratios;
  double floor_seconds = 0;
  long long bytes = 0;
  for (auto _ : st) {
    const auto a0 = Clock::now();
    const std::string rendered = render(qlrpt::print::read_pages(read_all(report)));
    write_all(out, rendered);
    const auto a1 = Clock::now();
    bytes = static_cast<long long>(rendered.size());
    const std::string input = read_all(report);
    benchmark::DoNotOptimize(input.data());
    qlrpt::bench::write_file_of_size(floor_out, bytes);
    const auto b1 = Clock::now();
    const double a = std::chrono::duration<double>(a1 - a0).count();
    const double b = std::chrono::duration<double>(b1 - a1).count();
    st.SetIterationTime(a);
    floor_seconds += b;
    ratios.push_back(a / b);
  }
  std::sort(ratios.begin(), ratios.end());
  st.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  st.counters["report_MB"] = static_cast<double>(qlrpt::bench::file_size(report)) / 1e6;
  st.counters["floor_ms"] = 1000 * floor_seconds / static_cast<double>(ratios.size());
  st.counters["x_floor"] = ratios[ratios.size() / 2];
}

void RenderPdf(benchmark::State& st) {
  render_against_floor(st, [](const std::vector<qlrpt::print::Page>& pages) {
    qlrpt::print::PdfOptions options;
    options.title = "Trial Balance - Benchmark Wholesale Supply Co.";
    return qlrpt::print::render_pdf(pages, options).bytes;
  });
}

void RenderAnsi(benchmark::State& st) {
  render_against_floor(st, [](const std::vector<qlrpt::print::Page>& pages) {
    return qlrpt::print::render_ansi(pages, {true});
  });
}

BENCHMARK(RenderPdf)->Name("Render/TrialBalancePdf/32767")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RenderAnsi)->Name("Render/TrialBalanceAnsi/32767")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
