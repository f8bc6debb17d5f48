// An export: one report run as REPORTPROC runs it after OK on its dialog
// (the dialog's defaults, or the values given), its rows written as CSV,
// JSON, XLSX or HTML, and nothing else: no dialog, viewer or printer.
//
// An export is read-only. The report runs on a scratch copy of the client's
// files, so no printed mark, journal total, year-to-date file, report.txt or
// empty data file reaches the client; the output is written under a
// temporary name in its folder and renamed only when whole.
#pragma once

#include <string>
#include <vector>

#include "core/platform.h"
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
  // Where the scratch copy of the client goes (a directory that exists).
  std::string scratch_parent;
};

struct ExportResult {
  // The command line's exit statuses.
  enum Status { kDone = 0, kUsage = 2, kFailed = 3, kBusy = 75 };
  Status status = kDone;
  std::string message;  // one line naming the problem, when not done
  // The message boxes of a dialog that refused the options, "[Title] text"
  // in UTF-8, each once, as a request shows them.
  std::vector<std::string> refusals;
  ExportDocument document;
};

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
