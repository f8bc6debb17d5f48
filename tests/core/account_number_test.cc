#include "core/account_number.h"

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

TEST(AccountNumber, ComparesSixBlankPaddedBytes) {
  struct Case {
    std::string_view a, b;
    std::strong_ordering want;
  };
  const Case cases[] = {
      {"1000", "400   ", std::strong_ordering::less},    // text, not numbers
      {"5000  ", "400", std::strong_ordering::greater},
      {"4000", "4000  ", std::strong_ordering::equal},    // a short FIRSTINC is padded
      {"4000  x", "4000  ", std::strong_ordering::equal},  // only six bytes count
      {"400\xe9", "400z", std::strong_ordering::greater},  // bytes above 127 sort high
      {"", "      ", std::strong_ordering::equal},
  };
  for (const Case& c : cases) EXPECT_EQ(AccountNumber(c.a) <=> AccountNumber(c.b), c.want) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace qlrpt
