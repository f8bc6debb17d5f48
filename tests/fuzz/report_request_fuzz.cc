// REPORTPROC with any report type, output mode and option on any client
// directory; the options dialog is confirmed as the user pressing OK would.
#include "entry/report_request.h"
#include "tests/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qlrpt::fuzz::run_entry(data, size, [](qlrpt::RunContext& ctx, std::string& client, qlrpt::fuzz::EntryCall& c) {
    qlrpt::REPORTPROC(ctx, client, c.mode, c.report_type, c.option);
  });
}
