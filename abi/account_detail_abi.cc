/*
 * Runs the account detail under the client's lock through report_entry.
 */
#include "abi/abi_support.h"
#include "reports/transactions/account_detail.h"

extern "C" void QLDET(QLTEXT* clientId, QLTEXT* account) {
  qlrpt::abi::report_entry(qlrpt::QLDET, clientId, account);
}
