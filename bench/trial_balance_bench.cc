// The trial balance on clients of 1,000, 8,000 and 32,767 accounts.
#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "reports/balances/trial_balance.h"

namespace {

// Registration happens in this constant's initialiser. The benchmark argument is the number of
// accounts and there are no transactions, so only the chart grows between sizes.
const bool registered = [] {
  qlrpt::bench::ReportBench b;
  b.name = "TrialBalance";
  b.accounts = [](int n) { return n; };
  b.transactions = [](int) { return 0; };
  b.inputs = {"CLIENT", "COA.NDX", "GLCOA", "GLTRAN.CTL"};
  b.run = [](qlrpt::RunContext& ctx, std::string& dir) {
    std::string mode = "S";
    ctx.state().RULE1 = "-";
    ctx.state().RULE2 = "=";
    ctx.state().PRTDEST = "S";
    qlrpt::TRIALBALANCE(ctx, dir, mode);
  };
  // These arguments repeat what run sets up: mode S, PRTDEST and both rules. In RULE2== the first
  // equals sign ends the name and the second is the value.
  b.process_args = [](const std::string& dir) {
    return std::vector<std::string>{"call",    "TRIALBALANCE", dir,       "S",       "--open-report", "--state",
                                    "PRTDEST=S", "--state",    "RULE1=-", "--state", "RULE2=="};
  };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
