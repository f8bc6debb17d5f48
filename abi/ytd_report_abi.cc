/*
 * Forwards both texts to the year-to-date entry under the client's lock.
 */
#include "abi/abi_support.h"
#include "reports/transactions/ytd_report.h"

extern "C" void LEDYD(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::report_entry(qlrpt::LEDYD, clientId, outMode);
}
