// The account detail: every transaction of the current period posted to one
// account, in file order, between the account's beginning balance and its
// ending balance. It always goes to the printer; REPORTPROC's "DET" chain
// asks for one account after another.
#pragma once

#include <string>

namespace qlrpt {

class RunContext;

// Writes clientId\report.txt (closing any report file the caller opened) and
// hands it to the printer. account is the account number as typed: it is
// upper-cased, cut to six characters and blank-padded for the look-up, and
// comes back empty (unless clientId is empty, which ends the run at once).
// An account missing from the chart index shows "Invalid Account" and writes
// no report; one without transactions in the period shows "NO TRANSACTIONS
// FOUND FOR " and the account, and leaves report.txt with its first page
// heading, unprinted.
void QLDET(RunContext& ctx, std::string& clientId, std::string& account);

}  // namespace qlrpt
