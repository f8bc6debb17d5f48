// The chart-of-accounts income tax summary: every account whose code area
// carries a tax form (or schedule) and line, sorted by form, line and
// account, with its balance and a total after each form or letter group of
// lines. 80 columns, written to ITAXSUM.DSK rather than the report file.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

class RunContext;

inline constexpr std::string_view kTaxSummaryFileName = "ITAXSUM.DSK";

// Closes file 15 and, for PRTDEST "S" or "P", writes ITAXSUM.DSK in the
// client directory, then shows it in the viewer or prints it. reportDate is
// printed at the head of each page and not otherwise used. A chart without
// tax codes gets a message and no report; a failing step beeps, closes
// every file and shows "Error " with its number (and a word on what
// failed), with nothing delivered.
void QLTAX1(RunContext& ctx, std::string& clientId, std::string& reportDate);

}  // namespace qlrpt
