/*
 * Wraps the trial balance in report_entry, so no exception reaches the caller.
 */
#include "abi/abi_support.h"
#include "reports/balances/trial_balance.h"

extern "C" void TRIALBALANCE(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::report_entry(qlrpt::TRIALBALANCE, clientId, outMode);
}
