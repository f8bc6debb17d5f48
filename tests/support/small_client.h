// A small client whose files agree with themselves: two accounts, a
// balanced entry of the period, no other file. Tests add their damage.
#pragma once

#include "testing/client_builder.h"

namespace qlrpt::testing {

void small_client(ClientBuilder& b);

}  // namespace qlrpt::testing
