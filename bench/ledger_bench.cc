// The detailed ledger of clients of 1,000, 8,000 and 32,767 accounts with as
// many transactions.
#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "reports/transactions/ledger.h"

namespace {

// The lambda runs while the program's static objects are initialised, which registers the
// benchmark without main having to name it; the bool only gives that call a place to happen.
const bool registered = [] {
  qlrpt::bench::ReportBench b;
  b.name = "Ledger";
  b.accounts = [](int n) { return n; };
  b.transactions = [](int n) { return n; };
  b.inputs = {"CLIENT", "COA.NDX", "GLCOA", "GLTRAN.CTL", "GLTRAN"};
  b.also_written = "YTD11.fil";  // the period's transactions kept for the year
  b.run = [](qlrpt::RunContext& ctx, std::string& dir) {
    std::string mode = "S";
    int16_t option = 0;
    ctx.state().RULE1 = "-";
    ctx.state().RULE2 = "=";
    ctx.state().PRTDEST = "S";
    qlrpt::PRINTLEDGER(ctx, dir, mode, option);
  };
  // Mirrors the call in run: mode "S", option 0 and the same three state fields. A change to one
  // belongs in the other, or the two would time different work.
  b.process_args = [](const std::string& dir) {
    return std::vector<std::string>{"call",    "PRINTLEDGER", dir,       "S",         "0",
                                    "--open-report", "--state",   "PRTDEST=S", "--state", "RULE1=-", "--state", "RULE2=="};
  };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
