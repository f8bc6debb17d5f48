// The income tax summary of charts of 1,000, 8,000 and 32,767 accounts that all
// carry tax codes.
#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "reports/balances/tax_summary.h"

namespace {

// The lambda runs as the constant is initialised, so linking this code in is enough to register
// the benchmark.
const bool registered = [] {
  qlrpt::bench::ReportBench b;
  b.name = "TaxSummary";
  b.accounts = [](int n) { return n; };
  b.transactions = [](int) { return 0; };
  b.extras = {.tax_codes = true};
  // The written size, line width and hash label come from this file, not the default report.txt.
  b.output = std::string(qlrpt::kTaxSummaryFileName);
  b.inputs = {"CLIENT", "COA.NDX", "GLCOA", "GLTRAN.CTL"};
  b.run = [](qlrpt::RunContext& ctx, std::string& dir) {
    std::string date = "113026";
    ctx.state().PRTDEST = "S";
    qlrpt::QLTAX1(ctx, dir, date);
  };
  // Date and PRTDEST must match those in run, or the two benchmarks would measure different
  // reports.
  b.process_args = [](const std::string& dir) {
    return std::vector<std::string>{"call", "QLTAX1", dir, "113026", "--state", "PRTDEST=S"};
  };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
