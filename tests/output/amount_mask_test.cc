#include "output/amount_mask.h"

#include <gtest/gtest.h>

#include <random>

#include "core/host_text.h"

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

// The half is judged on the decimal the double stands for, so a large
// amount's stray thousandths never round up a cent.
TEST(AmountMask, RoundsTheDecimalTheDoubleStandsFor) {
  struct Case {
    double value;
    std::string_view want;
  };
  const Case cases[] = {
      {1e12 + 0.001, "1000000000000.00"},
      {5e12 + 0.1, "5000000000000.10"},
      {-5e12 - 0.105, "-5000000000000.11"},
      {7e13 + 0.01, "70000000000000.01"},
      {0.995, "1.00"},
      {9.995, "10.00"},
      {99999999.995, "100000000.00"},
  };
  const AmountMask mask = AmountMask::parse("##############.##");
  for (const Case& c : cases) EXPECT_EQ(trim(mask.format(c.value)), c.want) << c.value;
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
// exactly its cents, whatever binary fraction stands for it. Up to 2^46
// hundredths (about 7e13) a double holds every cent apart; from there to
// 9e13, the largest sound amount, neighbouring cents share a double, and the
// text printed must still read back as the very double held.
TEST(AmountMask, WholeCentsPrintExactlyAgainstAnIntegerOracle) {
  const AmountMask mask = AmountMask::parse("###,###,###,###,###.##");
  auto expected = [](long long cents) {
    const long long m = cents < 0 ? -cents : cents;
    std::string whole = std::to_string(m / 100);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
    std::string text = (cents < 0 ? "-" : "") + whole + "." + (m % 100 < 10 ? "0" : "") + std::to_string(m % 100);
    return std::string(22 - text.size(), ' ') + text;
  };
  constexpr long long kDistinctCents = 1LL << 46;
  for (long long cents = -9'000'000'000'000'000; cents <= 9'000'000'000'000'000; cents += 777'777'777'777) {
    for (long long c : {cents, cents / 1000003, cents % 100007}) {
      const double value = static_cast<double>(c) / 100.0;
      const std::string text = mask.format(value);
      if (c > -kDistinctCents && c < kDistinctCents) {
        ASSERT_EQ(text, expected(c)) << c;
      } else {
        std::string digits;
        for (char ch : text)
          if (ch != ',' && ch != ' ') digits += ch;
        ASSERT_EQ(std::stod(digits), value) << c << " printed " << text;
      }
    }
  }
}

// Thousandths, a tenth of them exact halves of a cent: any decimal of up to
// 15 digits is what its double stands for, so the cents are the decimal's,
// rounded halves away from zero, whichever way the double leans.
TEST(AmountMask, ThousandthsRoundAsTheirDecimalAgainstAnIntegerOracle) {
  const AmountMask mask = AmountMask::parse("###,###,###,###,###.##");
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const long long magnitude = static_cast<long long>(rng() % 1'000'000'000'000'000ULL) >> (rng() % 50);
    const long long k = (rng() % 2 ? -1 : 1) * (i % 10 == 0 ? magnitude / 10 * 10 + 5 : magnitude);
    const long long cents = (k < 0 ? -1 : 1) * ((k < 0 ? -k : k) + 5) / 10;
    const std::string want = mask.format(static_cast<double>(cents) / 100.0);
    ASSERT_EQ(mask.format(static_cast<double>(k) / 1000.0), want) << k;
  }
}

// Masks of every shape (no decimals, one, three, with and without commas,
// text after the digits), each digit count from one to past the mask's room,
// against digits laid out one by one.
TEST(AmountMask, EveryShapeAgainstAnIntegerOracle) {
  struct Shape {
    const char* mask;
    int decimals;
    bool commas;
    std::size_t whole_positions;
    const char* after;
  };
  const Shape shapes[] = {
      {"#####", 0, false, 5, ""},           {"###,###", 0, true, 7, ""},
      {"####.#", 1, false, 4, ""},          {"#,###.###", 3, true, 5, ""},
      {"########.##", 2, false, 8, ""},     {"##,###,###.## ", 2, true, 10, " "},
      {"#.####", 4, false, 1, ""},
      // Tails of up to 8 bytes, and one longer, after two decimals.
      {"#.##   CR", 2, false, 1, "   CR"}, {"###,###.##12345678", 2, true, 7, "12345678"},
      {"#,###.##123456789", 2, true, 5, "123456789"},
  };
  for (const Shape& sh : shapes) {
    const AmountMask mask = AmountMask::parse(sh.mask);
    long long scale = 1;
    for (int d = 0; d < sh.decimals; ++d) scale *= 10;
    for (long long n = 0; n < 100'000'000'000LL; n = n * 10 + 1 + n % 7) {
      for (long long scaled : {n, -n}) {
        const long long m = scaled < 0 ? -scaled : scaled;
        std::string whole = std::to_string(m / scale);
        if (sh.commas)
          for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
        if (scaled < 0) whole = "-" + whole;
        std::string fraction = std::to_string(m % scale + scale).substr(1);
        std::string want = whole.size() > sh.whole_positions ? "%" + whole
                                                              : std::string(sh.whole_positions - whole.size(), ' ') + whole;
        if (sh.decimals > 0) want += "." + fraction;
        want += sh.after;
        EXPECT_EQ(mask.format(static_cast<double>(scaled) / static_cast<double>(scale)), want) << sh.mask << " " << scaled;
      }
    }
  }
}

}  // namespace
}  // namespace qlrpt
