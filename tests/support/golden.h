// Golden report files: the expected bytes of a whole report under
// tests/golden/, reviewed line by line. A mismatch prints a line diff with
// control bytes shown as \xHH.
//
// LEDGERLY_UPDATE_GOLDEN=1 writes the actual bytes instead of comparing, for
// a new golden file that is then read line by line before it is committed.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace qlrpt::testing {

// Bytes outside 32..126 as \xHH, so that a line shows its control bytes.
std::string visible(std::string_view bytes);

::testing::AssertionResult matches_golden(std::string_view golden_name, std::string_view actual);

}  // namespace qlrpt::testing

#define EXPECT_GOLDEN(name, actual) EXPECT_TRUE(::qlrpt::testing::matches_golden(name, actual))
