// LEDYD on any client directory (its year-to-date detail files among them),
// output mode and run state.
#include "reports/transactions/ytd_report.h"
#include "tests/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qlrpt::fuzz::run_entry(data, size, [](qlrpt::RunContext& ctx, std::string& client, qlrpt::fuzz::EntryCall& c) {
    qlrpt::LEDYD(ctx, client, c.mode);
  });
}
