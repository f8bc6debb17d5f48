// A client big enough that a ledger run takes a while: n transactions over
// 40 accounts, period 11, year-to-date option "A", so that a run rewrites
// YTD11.fil and GLTRAN.CTL. For tests that race, kill or starve such runs.
#pragma once

#include <string>

#include "testing/client_builder.h"

namespace qlrpt::testing {

inline void write_busy_client(const std::string& dir, int n, const std::string& old_detail = {}) {
  ClientBuilder b(dir);
  b.profile({.name = "Busy Books", .curdate = "113026", .ytdopt = "A"});
  for (int a = 0; a < 40; ++a) b.account({.number = std::to_string(1000 + a), .description = "Account " + std::to_string(a)});
  std::vector<TransactionSpec> ts;
  ts.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    ts.push_back({.jcode = "GJ", .date = "110226", .ref = std::to_string(k % 1000), .expl = "Line " + std::to_string(k),
                  .account = std::to_string(1000 + (k * 7) % 40), .amount = (k % 2 ? -1 : 1) * (1 + k % 97) * 1.25});
  b.transactions(ts).post_transactions();
  if (!old_detail.empty()) b.raw_file("YTD11.fil", old_detail);
  b.write();
}

// `ledgerly call PRINTLEDGER DIR X 0 --open-report`: the ledger into
// report.txt, delivered nowhere.
inline std::vector<std::string> ledger_process_args(const std::string& dir) {
  return {"ledgerly", "call", "PRINTLEDGER", dir, "X", "0", "--open-report"};
}

}  // namespace qlrpt::testing
