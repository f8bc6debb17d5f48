#include "abi/abi_support.h"
#include "reports/balances/trial_balance.h"

extern "C" void TRIALBALANCE(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::guarded([&] {
    qlrpt::abi::TextRef client(clientId);
    qlrpt::abi::TextRef mode(outMode);
    qlrpt::TRIALBALANCE(qlrpt::abi::instance(), client.value, mode.value);
    client.commit();
    mode.commit();
  });
}
