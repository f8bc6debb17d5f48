#include "abi/abi_support.h"
#include "statements/statement_run.h"

extern "C" void PRTCIPX(QLTEXT* clientId, QLTEXT* outMode) {
  qlrpt::abi::guarded_client_run(clientId, [&] {
    qlrpt::abi::TextRef client(clientId);
    qlrpt::abi::TextRef mode(outMode);
    qlrpt::PRTCIPX(qlrpt::abi::instance(), client.value, mode.value);
    client.commit();
    mode.commit();
  });
}
