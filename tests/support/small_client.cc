/*
 * Fills the given builder and leaves write() to the caller, who can still add to the client first.
 */
#include "tests/support/small_client.h"

namespace qlrpt::testing {

void small_client(ClientBuilder& b) {
  b.profile().curdate = "113026";
  b.account({.number = "1000", .description = "Cash"});
  b.account({.number = "4000", .description = "Sales"});
  // 10 and -10 sum to zero; changing one alone unbalances the entry.
  b.transaction({.jcode = "CR", .date = "113026", .ref = "1", .expl = "Sale", .account = "1000", .amount = 10});
  b.transaction({.jcode = "CR", .date = "113026", .ref = "1", .expl = "Sale", .account = "4000", .amount = -10});
}

}  // namespace qlrpt::testing
