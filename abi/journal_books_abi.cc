/*
 * Writes a client's books as a journal for a host caller. The result comes back as a status, and
 * the reason for a failure stays as a message on the process-wide instance until the next host
 * call.
 */
#include <iostream>

#include "abi/abi_support.h"
#include "books/journal_run.h"

extern "C" int32_t QLJOURNAL(QLTEXT clientId, QLTEXT format, QLTEXT outputPath) {
  int32_t status = qlrpt::JournalResult::kFailed;
  // Not guarded_client_run: run_journal takes the client's lock itself.
  qlrpt::abi::guarded([&] {
    qlrpt::JournalRequest r;
    r.client = qlrpt::abi::to_string(clientId);
    r.output = qlrpt::abi::to_string(outputPath);
    if (r.output.empty()) r.output = "-";
    const std::string name = qlrpt::abi::to_string(format);
    // Without a name the syntax is hledger, whatever the output path looks like.
    const std::optional<qlrpt::JournalFormat> chosen = name.empty() ? qlrpt::JournalFormat::kHledger : qlrpt::parse_journal_format(name);
    if (!chosen) {
      qlrpt::abi::instance().message("Unknown journal format: " + name);
      status = qlrpt::JournalResult::kUsage;
      return;
    }
    r.format = *chosen;
    const qlrpt::JournalResult result = qlrpt::run_journal(qlrpt::abi::instance().platform(), r, std::cout);
    if (result.status != qlrpt::JournalResult::kDone) qlrpt::abi::instance().message(result.message);
    status = result.status;
  });
  return status;
}
