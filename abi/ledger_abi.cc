/*
 * Takes the report_entry overload whose 16-bit option is also written back.
 */
#include "abi/abi_support.h"
#include "reports/transactions/ledger.h"

extern "C" void PRINTLEDGER(QLTEXT* clientId, QLTEXT* outMode, int16_t* option) {
  qlrpt::abi::report_entry(qlrpt::PRINTLEDGER, clientId, outMode, option);
}
