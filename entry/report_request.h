// The general entry: REPORTPROC stores the request, loads the client profile,
// shows the options dialog for the report type, prepares the report file for
// the chosen output and calls the report's own entry. The account detail
// request ("DET") repeats with a fresh dialog until the user stops.
#pragma once

#include <cstdint>
#include <string>

#include "core/report_type.h"

namespace qlrpt {

class RunContext;

// The library's own reports.
const ReportEntries& library_report_entries();

// True when entries hold a report for the type; a type without one shows its
// dialog and then calls nothing.
bool has_report(const ReportEntries& entries, const ReportType& type);

// The one dispatch from a report type to its entry in entries, for
// REPORTPROC and for callers of the exported entries: first is OUTMODE
// (shapes kMode and kModeOption) or the date or account (kDate), option the
// ledger's option (kModeOption), each passed by reference so that what the
// entry writes back is there afterwards. No error handler is armed while the
// report runs. False when entries hold no report for the type.
bool call_report_entry(RunContext& ctx, const ReportEntries& entries, const ReportType& type, std::string& clientId,
                       std::string& first, int16_t& option);

// outMode comes back as "X" when the user cancelled the dialog, otherwise as
// the output mode handed to the report ("P" for an empty one).
void REPORTPROC(RunContext& ctx, std::string& clientId, std::string& outMode, std::string& reportType,
                int16_t& ledgerOption);

// The same request reaching the reports through entries.
void REPORTPROC(RunContext& ctx, const ReportEntries& entries, std::string& clientId, std::string& outMode,
                std::string& reportType, int16_t& ledgerOption);

}  // namespace qlrpt
