// A batch: the reports of many clients run without a person in front of
// them (the month-end pack, an export, a service over the practice's
// clients). The job says what to run; client_run.h runs one client,
// worker_pool.h many at once in worker processes.
//
//   BatchJob job;
//   job.clients = find_clients({"clients/0417"}, "", "", error);
//   job.reports = parse_reports("tb,jrnl", error);
//   job.formats = parse_formats("pdf,csv", error);
//   job.out = "pack";
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/client_lock.h"
#include "core/report_type.h"
#include "core/run_outcome.h"
#include "core/run_state.h"
#include "books/books.h"
#include "data/client_check.h"
#include "output/formats.h"

namespace qlrpt {

class Platform;

struct BatchClient {
  std::string id;   // CLIENTID: the folder's name, or its path below the root
  std::string dir;  // the directory handed to the reports
};

// The formats a batch writes for each report, each file named by the report
// and its period (OUT/CLIENTID/CODE-YYYY-MM.ext): what was handed to the
// printer as plain text (.txt), as the printer's bytes (.prn) and as a PDF,
// and the export formats from the rows of the same run (.csv, .json, .html;
// one workbook OUT/CLIENTID/CLIENTID-YYYY-MM.xlsx, a sheet per report); and
// for each client its books as a journal (OUT/CLIENTID/CLIENTID-YYYY-MM.journal,
// .ledger or .beancount by the journal's syntax).
struct BatchFormats {
  bool text = false;
  bool prn = false;
  bool pdf = false;
  bool journal = false;
  JournalFormat journal_format = JournalFormat::kHledger;
  bool csv = false;
  bool json = false;
  bool html = false;
  bool xlsx = false;
  bool any_export() const { return csv || json || html || xlsx; }
  bool any_report_file() const { return text || prn || pdf || any_export(); }
  bool& wants(ExportFormat format) {
    switch (format) {
      case ExportFormat::kCsv: return csv;
      case ExportFormat::kJson: return json;
      case ExportFormat::kHtml: return html;
      case ExportFormat::kXlsx: return xlsx;
    }
    return csv;
  }
  bool wants(ExportFormat format) const { return const_cast<BatchFormats&>(*this).wants(format); }
};

struct BatchJob {
  std::vector<BatchClient> clients;
  // In the order of the report-type table, each once.
  std::vector<const ReportType*> reports;
  BatchFormats formats;
  // Run state fields set in every request while its dialog is open (NAME
  // and the value, as `--set NAME=VALUE`).
  std::vector<std::pair<const RunStateField*, std::string>> settings;
  // The accounts of the account detail's chain, one report round each; the
  // account detail is skipped without any.
  std::vector<std::string> accounts;
  std::string out;           // the folder the outputs go to, OUT
  std::string print_choice;  // the printer choice of every report; empty: nothing printed
  int lock_wait_ms = kClientLockWaitMs;  // how long a client another run holds is waited for
};

// Parses "text,pdf,..." in any letter case; the error in words when a name
// is unknown or none is given. The journal's syntax is set apart.
BatchFormats parse_formats(const std::string& list, std::string& error);
// Parses "JRNL,tb,..." (any letter case) into rows of the report-type
// table, in the table's order, each once; every report when list is empty.
std::vector<const ReportType*> parse_reports(const std::string& list, std::string& error);

// The clients: the named directories (a client file there or not: one
// without fails when run), every directory below root holding a client
// file, and one per line of list_file; sorted by CLIENTID, each directory
// once. Empty with error set when an identifier is taken twice or a file
// cannot be read.
std::vector<BatchClient> find_clients(const std::vector<std::string>& named, const std::string& root,
                                      const std::string& list_file, std::string& error);

// What the client folder holds for a run, before it starts: no client file
// (an error: nothing is run), no chart of accounts or no transaction file (a
// warning each: the reports run without them, as the host runs them). For
// the report of code only the files it reads, and a warning for each thing
// the check finds in them (file_torn). The texts name the folder as given,
// as shown_name() shows it, host text in UTF-8.
std::vector<Finding> client_findings(const std::string& dir, std::string_view code = {});

// "DIR/GLTRAN record 7: what (effect)": a check's finding as the command
// line shows it.
std::string client_finding_line(const std::string& dir, const ClientFinding& finding);

// The client files a report of the batch will write back in the client's
// folder, by name, as its run's log line lists them: the control file for
// the reports that store a total or a printed mark, the ledger's
// year-to-date file of the current period when the client saves
// year-to-date detail, the tax summary's own file.
// The client file is read on platform.
std::vector<std::string> planned_writebacks(Platform& platform, const BatchJob& job, const BatchClient& client,
                                            const ReportType& type);

// The warning of a run that looked for the statement configuration and did
// not find it, naming the file and the folder searched ("warning: no
// statement configuration QLCONFIG.F1 in /home/x (LEDGERLY_HOME); ..."); empty
// when none was missing.
std::string statement_config_warning(const RunOutcome& outcome);

}  // namespace qlrpt
