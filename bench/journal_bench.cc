// The journal of a period of 1,000, 8,000 and 32,767 transactions, in file
// order and sorted by explanation, with its 100 ms pause before delivery
// counted apart.
#include "bench/support/large_client.h"
#include "bench/support/report_bench.h"
#include "core/run_context.h"
#include "reports/transactions/journal.h"

namespace {

void register_sort(const char* name, const char* sort) {
  qlrpt::bench::ReportBench b;
  b.name = name;
  b.accounts = [](int) { return 2000; };
  b.transactions = [](int n) { return n; };
  b.pause_ms = 100;  // the journal waits before its delivery
  b.inputs = {"CLIENT", "GLTRAN", "GLTRAN.CTL", "QLJDESC"};
  b.run = [sort](qlrpt::RunContext& ctx, std::string& dir) {
    std::string mode = "S";
    ctx.state().RULE1 = "-";
    ctx.state().RULE2 = "=";
    ctx.state().RPTDATE = "113026";
    ctx.state().RECFROM = "1";
    ctx.state().RECTO = "0";
    ctx.state().JRNLSORT = sort;
    qlrpt::PRNTJRNL(ctx, dir, mode);
  };
  b.process_args = [sort](const std::string& dir) {
    return std::vector<std::string>{"call",          "PRNTJRNL",          dir, "S", "--open-report", "--state",
                                    "RPTDATE=113026", "--state", "RECFROM=1", "--state", std::string("JRNLSORT=") + sort,
                                    "--state", "RULE1=-", "--state", "RULE2=="};
  };
  qlrpt::bench::register_report_bench(b, {1000, 8000, qlrpt::bench::kMaxRecords});
}

// The constant exists so that its initialiser runs both registrations during static
// initialisation.
const bool registered = [] {
  register_sort("Journal", "N");
  register_sort("JournalSortedE", "E");
  return true;
}();

}  // namespace
