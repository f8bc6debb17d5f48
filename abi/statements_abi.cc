/*
 * Passes the statement run to report_entry; a refused lock skips it.
 */
#include "abi/abi_support.h"
#include "statements/statement_run.h"

extern "C" void PRTCIPX(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::report_entry(qlrpt::PRTCIPX, clientId, outMode);
}
