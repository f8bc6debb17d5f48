// The account detail of an account holding every transaction of its period:
// 1,000, 8,000 and 32,767 of them, on a chart of 1,000 accounts.
#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "reports/transactions/account_detail.h"

namespace {

// The first posting account of the benchmark chart (the first is a heading).
constexpr const char* kAccount = "100001";

const bool registered = [] {
  qlrpt::bench::ReportBench b;
  b.name = "AccountDetail";
  b.accounts = [](int) { return 1000; };
  b.transactions = [](int n) { return n; };
  b.extras = {.one_account = true};
  b.inputs = {"CLIENT", "COA.NDX", "GLCOA", "GLTRAN.CTL", "GLTRAN"};
  b.run = [](qlrpt::RunContext& ctx, std::string& dir) {
    std::string account = kAccount;
    qlrpt::QLDET(ctx, dir, account);
  };
  b.process_args = [](const std::string& dir) { return std::vector<std::string>{"call", "QLDET", dir, kAccount}; };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
