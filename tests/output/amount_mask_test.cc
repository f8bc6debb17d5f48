#include "output/amount_mask.h"

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

TEST(AmountMask, FormatsRightAlignedToMaskWidth) {
  struct Case {
    std::string_view mask;
    double value;
    std::string_view want;
  };
  const Case cases[] = {
      {"#,###,###.##", 1234.5, "    1,234.50"},
      {"####.##", -150, "-150.00"},
      {"##,###,###.##", 0, "         0.00"},
      {"##,###,###.##", -1234.567, "    -1,234.57"},
      {"##,###,###.##", 0.5, "         0.50"},      // a single 0 before the point
      {"##,###,###.##", -0.5, "        -0.50"},
      {"#,###,###.##", 999999.99, "  999,999.99"},
      {"#,###,###.##", -999999.99, " -999,999.99"},
      {"#########.##", 1234567.89, "  1234567.89"},  // no grouping without ","
      {"####,###.## ", 12.3, "      12.30 "},        // the trailing blank is written
      {"#,###,###.##", 1234567, "1,234,567.00"},     // exactly fills the mask
      {"##,###,###.##", 0.004, "         0.00"},
      {"##,###,###.##", -0.004, "         0.00"},    // no sign on a value that rounds to 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmountMask::parse(c.mask).format(c.value), c.want) << c.mask << " / " << c.value;
}

TEST(AmountMask, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    std::string_view want;
  };
  const Case cases[] = {{0.125, "   0.13"}, {-0.125, "  -0.13"}, {2.675, "   2.68"}, {2.6749, "   2.67"},
                        {1.005, "   1.01"}, {-1234.565, "%-1234.57"}, {1.5, "   1.50"}};
  const AmountMask mask = AmountMask::parse("####.##");
  for (const Case& c : cases) EXPECT_EQ(mask.format(c.value), c.want) << c.value;
}

TEST(AmountMask, OverflowGrowsAndStartsWithPercent) {
  struct Case {
    std::string_view mask;
    double value;
    std::string_view want;
  };
  const Case cases[] = {
      {"####.##", 12345.6, "%12345.60"},
      {"####.##", -1234, "%-1234.00"},               // the sign needs a position too
      {"#,###,###.##", -1234567, "%-1,234,567.00"},
      {"####,###.## ", 12345678, "%12,345,678.00 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmountMask::parse(c.mask).format(c.value), c.want) << c.mask << " / " << c.value;
}

}  // namespace
}  // namespace qlrpt

namespace qlrpt {
namespace {

// Every amount in a host file is whole cents: such a value must come out as
// exactly its cents, whatever binary fraction stands for it.
TEST(AmountMask, WholeCentsPrintExactlyAgainstAnIntegerOracle) {
  const AmountMask mask = AmountMask::parse("###,###,###,###.##");
  auto expected = [](long long cents) {
    const long long m = cents < 0 ? -cents : cents;
    std::string whole = std::to_string(m / 100);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
    std::string text = (cents < 0 ? "-" : "") + whole + "." + (m % 100 < 10 ? "0" : "") + std::to_string(m % 100);
    return std::string(18 - text.size(), ' ') + text;
  };
  for (long long cents = -9999999999999; cents <= 9999999999999; cents += 777777777) {
    for (long long c : {cents, cents / 1000003, cents % 100007}) {
      const double value = static_cast<double>(c) / 100.0;
      ASSERT_EQ(mask.format(value), expected(c)) << c;
    }
  }
}

}  // namespace
}  // namespace qlrpt
