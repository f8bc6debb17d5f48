// The detailed ledger of the current period: every ledger account with a
// balance or activity, in chart index order, with its beginning balance, the
// period's transactions posted to it and its ending balance; then the debit
// and credit totals of everything listed. The run also rebuilds the
// year-to-date detail file of the period (data/ytd_writer.h)
// and marks the ledger printed in the period control record.
#pragma once

#include <cstdint>
#include <string>

namespace qlrpt {

class RunContext;

// outMode chooses the report file and the delivery: "PX" appends to
// clientId\QLFS.DSK and delivers nothing; "FJP" writes clientId\report.txt
// and prints it; "S" and "P" write to file 15 as the caller opened it and
// show it in the viewer or print it; any other mode writes to file 15 if the
// caller opened one and delivers nothing. In "PX" and "FJP" a file 15 the
// caller left open is closed first, so that the report reaches the file its
// mode names. option is accepted and not used. clientId and outMode are left
// as they were.
void PRINTLEDGER(RunContext& ctx, std::string& clientId, std::string& outMode, int16_t& option);

}  // namespace qlrpt
