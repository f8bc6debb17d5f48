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
  double seconds = 0;
  bool interrupted = false;
  // The reports the run log could not take ("CLIENTID CODE"), in run order.
  std::vector<std::string> unlogged;
};

PackTotals pack_totals(const std::vector<std::vector<ReportResult>>& results, double seconds, bool interrupted);

void write_summary(std::ostream& out, const PackTotals& totals);

// The page: one row per client and a column per report, each cell the
// report's status with links to its files, a failure's messages in words,
// the totals at the top. Self-contained: no script, nothing fetched.
std::string index_page(const std::vector<BatchClient>& clients, const std::vector<const ReportType*>& reports,
                       const std::vector<std::vector<ReportResult>>& results, const PackTotals& totals);

}  // namespace qlrpt
