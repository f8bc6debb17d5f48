// An export: one client's one report run as a batch runs it (the same
// request run on the same headless platform), in mode "S" after OK on its
// dialog (the dialog's defaults, or the values given), its rows written as
// CSV, JSON, XLSX or HTML, and nothing else: no dialog, viewer or printer. A
// run that failed or was refused writes nothing.
//
// An export is read-only. The report runs on the client's own files under
// its lock with every write held back (FileTable::hold_back_writes), so no
// printed mark, journal total, year-to-date file, report.txt or empty data
// file reaches the client; the output is written under a temporary name in
// its folder and renamed only when whole.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "core/client_lock.h"
#include "core/platform.h"
#include "core/run_outcome.h"
#include "entry/dialog_script.h"
#include "output/export_writers.h"

namespace qlrpt {

struct ExportRequest {
  std::string client;  // the client directory
  std::string code;    // the report type, "TB"
  ExportFormat format = ExportFormat::kCsv;
  std::string output;  // a file; "-" for standard output
  // What is done in the report's dialog before OK: typing into its edit
  // boxes, clicking its option buttons.
  std::vector<DialogAction> actions;
  // The account detail's accounts, one report each, in one file.
  std::vector<std::string> accounts;
  int lock_wait_ms = kClientLockWaitMs;
  // kAsStored: CSV text cells exactly as the books hold them.
  CsvText csv_text = CsvText::kGuarded;
  // Set (from a signal handler) to stop: the rows after it are dropped, and
  // the run ends interrupted with nothing written in place of the output.
  const volatile std::sig_atomic_t* stop = nullptr;
};

struct ExportResult {
  // The command line's exit statuses.
  enum Status { kDone = 0, kUsage = 2, kFailed = 3, kBusy = 75, kInterrupted = 130 };
  Status status = kDone;
  std::string message;  // one line naming the problem, when not done
  // What the run met (the client's missing files, the report's own
  // messages as findings); the status is exit_status() of those.
  std::vector<Finding> findings;
  // The message boxes of a dialog that refused the options, "[Title] text"
  // in UTF-8, each once, as a request shows them.
  std::vector<std::string> refusals;
  ExportDocument document;
};

// The export's status of a run: the command line's exit status of a run
// that failed (3) or was kept out (75); a dialog that ended cancelled ended
// on the options given, which nobody cancels in an export: a usage error
// (2). Done otherwise, warnings and all.
ExportResult::Status export_status(const RunOutcome& outcome);

// The head of an export of a report of type from the client in dir: its
// name, period end and fiscal period from the CLIENT file (read only), and
// the type's code, title and columns.
ExportHead export_head(Platform& platform, const std::string& dir, const ReportType& type);

// Runs the report and collects its document; writes nothing.
ExportResult collect_export(Platform& platform, const ExportRequest& request);

// Runs the report and writes the export to request.output (standard output
// through out when it is "-").
ExportResult run_export(Platform& platform, const ExportRequest& request, std::ostream& out);

// Writes doc in format to path through a temporary name in its folder,
// renamed when whole; false with the reason in error.
[[nodiscard]] bool write_export_file(const std::string& path, ExportFormat format, std::span<const ExportDocument> docs,
                                     std::string& error);

}  // namespace qlrpt
