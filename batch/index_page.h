// What a batch shows when it ends: the summary table on standard output and
// OUT/index.html, the page an accountant opens after a month-end run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "batch/client_run.h"

namespace qlrpt {

struct PackTotals {
  std::size_t clients = 0;
  std::size_t reports = 0;   // results logged
  std::size_t failed = 0;
  std::size_t skipped = 0;
  std::size_t not_run = 0;   // reports of the job with no result (an interrupt)
  std::vector<std::string> failed_clients;  // CLIENTID of each client with a failed report, in the job's order
  double seconds = 0;
  bool interrupted = false;
  // The reports the run log could not take ("CLIENTID CODE"), in run order.
  std::vector<std::string> unlogged;
};

PackTotals pack_totals(const std::vector<BatchClient>& clients, std::size_t reports_per_client,
                       const std::vector<std::vector<ReportResult>>& results, double seconds, bool interrupted);

void write_summary(std::ostream& out, const PackTotals& totals);

// What the page says of the run itself.
struct PackRunInfo {
  std::string date;     // the day it ran, YYYY-MM-DD
  std::string options;  // what it was asked for, in words
};

// The page: the run's date and options and the totals at the top, the
// failed clients named there and their rows first; one row per client (its
// name and period and its own files, the workbook and the journal) and a
// column per report, each cell the report's status with links to its files,
// a failure's messages and the check's findings in words. Self-contained:
// no script, nothing fetched.
std::string index_page(const std::vector<BatchClient>& clients, const std::vector<const ReportType*>& reports,
                       const std::vector<std::vector<ReportResult>>& results, const PackTotals& totals,
                       const PackRunInfo& info);

}  // namespace qlrpt
