// The demo client of `ledgerly demo`: a hardware store with a chart of about
// a hundred accounts carrying tax codes, a marine chandlery opened in
// November, a fiscal year ending December 31 of which ten months are closed,
// the journal entries of November 2026, year-to-date detail for the closed
// months, profit centres for the gross profit analysis, and the layout of its
// balance sheet and income statement with the statement configuration
// "QLCONFIG.F1" beside it. The same directory comes out on every run.
#pragma once

#include <string>

namespace qlrpt {

// Writes the demo client into dir (this machine's path, created when
// missing); throws std::runtime_error when a file cannot be written.
void write_demo_client(const std::string& dir);

}  // namespace qlrpt
