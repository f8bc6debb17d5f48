// The year-to-date detail of all accounts over thirteen full period files
// of 32,767 records each: charts of 1,000, 8,000 and 32,767 accounts.
#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "reports/transactions/ytd_report.h"

namespace {

const bool registered = [] {
  qlrpt::bench::ReportBench b;
  b.name = "YtdReport";
  b.accounts = [](int n) { return n; };
  b.transactions = [](int) { return 0; };
  // The thirteen files hold 13 x 32,767 = 425,971 records at every chart size, so only the number
  // of accounts they are spread over changes.
  b.extras = {.ytd_records = qlrpt::bench::kMaxRecords};
  b.inputs = {"CLIENT", "COA.NDX", "GLCOA", "GLTRAN.CTL"};
  // Pads the period to two digits: 3 gives YTD03.fil and 13 gives YTD13.fil. Without these names
  // the floor would read only the four files above.
  for (int p = 1; p <= 13; ++p) b.inputs.push_back((p < 10 ? "YTD0" : "YTD") + std::to_string(p) + ".fil");
  b.run = [](qlrpt::RunContext& ctx, std::string& dir) {
    std::string mode = "S";
    ctx.state().RPTDATE = "123126";
    ctx.state().YTDSCOPE = "A";
    qlrpt::LEDYD(ctx, dir, mode);
  };
  // RPTDATE and YTDSCOPE must stay equal to the values set in run.
  b.process_args = [](const std::string& dir) {
    return std::vector<std::string>{"call", "LEDYD", dir, "S", "--state", "RPTDATE=123126", "--state", "YTDSCOPE=A"};
  };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
  return true;
}();

}  // namespace
