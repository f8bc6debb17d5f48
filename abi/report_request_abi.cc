#include "abi/abi_support.h"
#include "entry/report_request.h"

// The process's platform shows no dialog of its own: REPORTPROC confirms the
// options dialog with its defaults, as a user pressing OK at once would, and
// cancels it when they are refused.
extern "C" void REPORTPROC(QLTEXT* clientId, QLTEXT* outMode, QLTEXT* reportType, int16_t* ledgerOption) {
  qlrpt::abi::guarded_client_run(clientId, [&] {
    qlrpt::abi::TextRef client(clientId);
    qlrpt::abi::TextRef mode(outMode);
    qlrpt::abi::TextRef type(reportType);
    int16_t option = ledgerOption ? *ledgerOption : 0;
    qlrpt::REPORTPROC(qlrpt::abi::instance(), client.value, mode.value, type.value, option);
    client.commit();
    mode.commit();
    type.commit();
    if (ledgerOption) *ledgerOption = option;
  });
}
