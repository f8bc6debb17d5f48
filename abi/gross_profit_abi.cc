/*
 * Hands the gross profit entry to report_entry, which stores changed texts.
 */
#include "abi/abi_support.h"
#include "reports/balances/gross_profit.h"

extern "C" void GPAX(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::report_entry(qlrpt::GPAX, clientId, outMode);
}
