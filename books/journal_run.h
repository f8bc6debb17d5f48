// A journal run: one client's books written as a plain-text journal for
// hledger, ledger-cli or beancount, to a file or standard output.
//
// Read-only: the client's files are read under its lock, as an export
// reads them, and nothing of the client is created or written. The
// journal is written as every output file is (core/output_file.h): whole
// or not at all, a device or a pipe written into, a link written through.
#pragma once

#include <iosfwd>
#include <string>

#include "books/books.h"

namespace qlrpt {

class Platform;

struct JournalRequest {
  std::string client;  // the client directory
  JournalFormat format = JournalFormat::kHledger;
  std::string output = "-";  // a file; "-" for standard output
  int period = 0;     // one period of the year (1 to the current); 0 the current one
  bool year = false;  // every period of the year to the current one
};

struct JournalResult {
  // The command line's exit statuses.
  enum Status { kDone = 0, kUsage = 2, kFailed = 3, kBusy = 75 };
  Status status = kDone;
  std::string message;  // one line naming the problem, when not done
};

// The journal's text; an empty text with the status when it cannot be made.
JournalResult journal_of(Platform& platform, const JournalRequest& request, std::string& text);

// Writes the journal to request.output (through out when it is "-").
JournalResult run_journal(Platform& platform, const JournalRequest& request, std::ostream& out);

}  // namespace qlrpt
