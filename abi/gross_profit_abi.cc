#include "abi/abi_support.h"
#include "reports/balances/gross_profit.h"

extern "C" void GPAX(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::guarded_client_run(clientId, [&] {
    qlrpt::abi::TextRef client(clientId);
    qlrpt::abi::TextRef mode(outMode);
    qlrpt::GPAX(qlrpt::abi::instance(), client.value, mode.value);
    client.commit();
    mode.commit();
  });
}
