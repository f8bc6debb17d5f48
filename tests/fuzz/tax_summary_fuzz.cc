// QLTAX1 on any client directory and run state; the input's 'M' text is
// the report date.
#include "reports/balances/tax_summary.h"
#include "tests/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qlrpt::fuzz::run_entry(data, size, [](qlrpt::RunContext& ctx, std::string& client, qlrpt::fuzz::EntryCall& c) {
    qlrpt::QLTAX1(ctx, client, c.mode);
  });
}
