/*
 * Lets report_entry lock the client, then run the journal entry.
 */
#include "abi/abi_support.h"
#include "reports/transactions/journal.h"

extern "C" void PRNTJRNL(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::report_entry(qlrpt::PRNTJRNL, clientId, outMode);
}
