// The gross profit analysis of 1,000 profit centres of ten sales and ten
// cost accounts each, over charts of 1,000, 8,000 and 32,767 accounts.
#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "reports/balances/gross_profit.h"

namespace {

const bool registered = [] {
  qlrpt::bench::ReportBench b;
  b.name = "GrossProfit";
  b.accounts = [](int n) { return n; };
  b.transactions = [](int) { return 0; };
  b.extras = {.profit_centres = 1000};
  b.inputs = {"CLIENT", "COA.NDX", "GLCOA", "GLTRAN.CTL", "QLGPA.IDX", "QLGPA.FIL"};
  b.run = [](qlrpt::RunContext& ctx, std::string& dir) {
    std::string mode = "S";
    ctx.state().RPTDATE = "113026";
    qlrpt::GPAX(ctx, dir, mode);
  };
  b.process_args = [](const std::string& dir) {
    return std::vector<std::string>{"call", "GPAX", dir, "S", "--open-report", "--state", "RPTDATE=113026"};
  };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
