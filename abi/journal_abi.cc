#include "abi/abi_support.h"
#include "reports/transactions/journal.h"

extern "C" void PRNTJRNL(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::guarded([&] {
    qlrpt::abi::TextRef client(clientId);
    qlrpt::abi::TextRef mode(outMode);
    qlrpt::PRNTJRNL(qlrpt::abi::instance(), client.value, mode.value);
    client.commit();
    mode.commit();
  });
}
