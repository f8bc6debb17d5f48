#include "abi/abi_support.h"
#include "reports/transactions/ledger.h"

extern "C" void PRINTLEDGER(QLTEXT* clientId, QLTEXT* outMode, int16_t* option) {
  qlrpt::abi::guarded([&] {
    qlrpt::abi::TextRef client(clientId);
    qlrpt::abi::TextRef mode(outMode);
    int16_t value = option ? *option : 0;
    qlrpt::PRINTLEDGER(qlrpt::abi::instance(), client.value, mode.value, value);
    client.commit();
    mode.commit();
    if (option) *option = value;
  });
}
