#include "abi/abi_support.h"
#include "reports/balances/tax_summary.h"

extern "C" void QLTAX1(QLTEXT* clientId, QLTEXT* reportDate) {
  qlrpt::abi::guarded_client_run(clientId, [&] {
    qlrpt::abi::TextRef client(clientId);
    qlrpt::abi::TextRef date(reportDate);
    qlrpt::QLTAX1(qlrpt::abi::instance(), client.value, date.value);
    client.commit();
    date.commit();
  });
}
