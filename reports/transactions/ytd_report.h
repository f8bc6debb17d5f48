// The year-to-date detail report: account by account, in chart index order,
// every transaction the year-to-date detail files of fiscal periods 1 to the
// current one hold (data/ytd_detail.h), period by period, between the
// balance brought forward into the first period listed and the ending
// balance. All ledger accounts, or the one of YTDSCOPE "1" and YTDACCT.
#pragma once

#include <string>

namespace qlrpt {

class RunContext;

// outMode chooses the report file and the delivery: "P" (also an empty mode,
// which comes back as "P") writes clientId\report.txt with printer codes and
// prints it; "S" or "C" writes report.txt in screen form, 16 lines a page,
// and comes back as "C" for the caller to show it; "D" writes
// clientId\QLYTD.DSK and delivers nothing. Any other mode writes no file.
// A report file the caller opened is closed first. Without any period file
// the run shows "No YTD Detail Files Found" and writes nothing. Period files
// are only read, never created.
void LEDYD(RunContext& ctx, std::string& clientId, std::string& outMode);

}  // namespace qlrpt
