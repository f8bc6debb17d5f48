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

// outMode comes back as "X" when the user cancelled the dialog, otherwise as
// the output mode handed to the report ("P" for an empty one).
void REPORTPROC(RunContext& ctx, std::string& clientId, std::string& outMode, std::string& reportType,
                int16_t& ledgerOption);

// The same request reaching the reports through entries.
void REPORTPROC(RunContext& ctx, const ReportEntries& entries, std::string& clientId, std::string& outMode,
                std::string& reportType, int16_t& ledgerOption);

}  // namespace qlrpt
