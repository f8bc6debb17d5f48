// GPAX on any client directory, output mode and run state.
#include "reports/balances/gross_profit.h"
#include "tests/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qlrpt::fuzz::run_entry(data, size, [](qlrpt::RunContext& ctx, std::string& client, qlrpt::fuzz::EntryCall& c) {
    qlrpt::GPAX(ctx, client, c.mode);
  });
}
