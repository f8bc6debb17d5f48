// The trial balance: every account of the chart with its current balance as a
// debit or a credit, repeated in the balance sheet or income statement
// columns, then the totals, the income summary that closes the income
// statement into the balance sheet, and the out-of-balance difference. 132
// columns, meant for condensed printing.
#pragma once

#include <string>

namespace qlrpt {

class RunContext;

// Writes the report to file 15 (opened by the caller in the modes that write
// one) and delivers it by outMode: "S" the text viewer, "P" the printer and
// the printed flag of the period control record, "V" the "vga " program;
// any other mode just closes the files.
void TRIALBALANCE(RunContext& ctx, std::string& clientId, std::string& outMode);

}  // namespace qlrpt
