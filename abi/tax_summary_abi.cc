/*
 * Second text is a report date, written back when changed.
 */
#include "abi/abi_support.h"
#include "reports/balances/tax_summary.h"

extern "C" void QLTAX1(QLTEXT* clientId, QLTEXT* reportDate) {
  qlrpt::abi::report_entry(qlrpt::QLTAX1, clientId, reportDate);
}
