// The gross profit analysis: for each profit centre the client defined in
// QLGPA.IDX / QLGPA.FIL, the sales, costs, gross profit and profit as a
// percentage of sales, for the current period and the year to date, with
// page totals and running totals. 132 columns.
#pragma once

#include <string>

namespace qlrpt {

class RunContext;

// Writes to file 15, which the caller opened (REPORTPROC does), and marks
// the period control record unless CANCELLED is set. "P" prints the report
// and "S" shows it in the viewer ("No records to print" when the client has
// no profit centres); other modes deliver nothing. A failing step (a report
// file that is not open, say) closes every file and shows "ERROR " and its
// number, or "PRINTER ERROR -- CHECK LPT " for a printer fault; nothing is
// then marked or delivered.
void GPAX(RunContext& ctx, std::string& clientId, std::string& outMode);

}  // namespace qlrpt
