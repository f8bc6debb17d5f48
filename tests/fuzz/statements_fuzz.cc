// PRTCIPX on any client directory, output mode and run state; the
// statement configuration and the last-client file are in the same
// directory (the platform's home).
#include "statements/statement_run.h"
#include "tests/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qlrpt::fuzz::run_entry(data, size, [](qlrpt::RunContext& ctx, std::string& client, qlrpt::fuzz::EntryCall& c) {
    qlrpt::PRTCIPX(ctx, client, c.mode);
  });
}
