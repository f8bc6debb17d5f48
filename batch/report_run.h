// One report request of a batch, as REPORTPROC runs it after OK on its
// dialog: the code both the pack's reports and the export run through.
#pragma once

#include <string>
#include <vector>

#include "batch/headless_platform.h"
#include "core/client_lock.h"
#include "core/run_context.h"
#include "core/run_outcome.h"

namespace qlrpt {

class RowSink;

struct RequestRun {
  std::string client;                 // the directory handed to REPORTPROC
  std::string mode = "P";             // the output mode handed in
  std::vector<DialogAction> actions;  // before OK (request_dialog_actions adds OK and the accounts)
  std::vector<std::string> accounts;  // the account detail's chain
  RowSink* rows = nullptr;            // the export's rows; none for a printed run
  int lock_wait_ms = kClientLockWaitMs;
  // Every write held back (FileTable::hold_back_writes): the run leaves the
  // client's files as it found them (an export).
  bool hold_back_writes = false;
};

struct RequestResult {
  RunOutcome outcome;                 // what the run met, its own failures included
  std::vector<std::string> messages;  // the message boxes, as shown
  std::vector<RunMessage> boxes;      // those the report showed, with their titles
  std::string mode;                   // the output mode as the request left it ("X": not run)
  std::string period;                 // "YYYY-MM" the run was for (output/report_name.h); empty: none read
};

// Runs the request on a fresh context over platform. Nothing thrown
// leaves: an unexpected failure is the run's finding (stopped) and its
// message.
RequestResult run_request(HeadlessPlatform& platform, const ReportType& type, const RequestRun& request);

}  // namespace qlrpt
