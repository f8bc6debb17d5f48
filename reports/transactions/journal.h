// The journal listing PRNTJRNL: every transaction record of one period, one
// line each, in file order or sorted by journal, explanation or reference,
// with entry and journal totals, the posting summary and the check of the
// prior-period adjustments. A listing of every record of the current period
// stores the journal total and the journal's printed mark in the period
// control record.
#pragma once

#include <string>

namespace qlrpt {

class RunContext;

// outMode: "S" screen (viewer), "P" printer, "PX" appended to "\QLFS.DSK",
// "FJP" a new "\report.txt" sent to the printer; any other mode writes the
// open report file and delivers nothing. "S", "P" and the others write to
// the report file the caller opened as file 15.
void PRNTJRNL(RunContext& ctx, std::string& clientId, std::string& outMode);

}  // namespace qlrpt
