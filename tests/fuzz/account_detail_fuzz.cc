// QLDET on any client directory and run state; the input's 'M' text is the
// account number.
#include "reports/transactions/account_detail.h"
#include "tests/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qlrpt::fuzz::run_entry(data, size, [](qlrpt::RunContext& ctx, std::string& client, qlrpt::fuzz::EntryCall& c) {
    qlrpt::QLDET(ctx, client, c.mode);
  });
}
