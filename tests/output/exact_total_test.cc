/*
 * Checks that totals are kept as two integers, whole units and hundredths, so that long sums
 * neither drift nor overflow.
 */
#include "output/exact_total.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qlrpt {
namespace {

TEST(ExactTotal, AddsWholeUnitsAndHundredthsApart) {
  struct Case {
    double amount;
    int64_t whole;
    int64_t hundredths;
  };
  // The whole part is the nearest integer, ties going to the even one, and the hundredths carry
  // the signed rest: 3.5 is 4 - 0.50.
  const Case cases[] = {{12.34, 12, 34}, {-0.5, 0, -50}, {2.5, 2, 50}, {3.5, 4, -50}, {-1234.56, -1235, 44}};
  for (const Case& c : cases) {
    const ExactTotal::Parts p = ExactTotal::split(c.amount);
    EXPECT_EQ(p.whole, c.whole) << c.amount;
    EXPECT_EQ(p.hundredths, c.hundredths) << c.amount;
  }
  ExactTotal t;
  for (int i = 0; i < 1000; ++i) t.add(0.1);
  EXPECT_EQ(t.whole(), 0);
  // Hundredths are not carried into whole units: 1000 times 10 stays 10000.
  EXPECT_EQ(t.hundredths(), 10000);
  EXPECT_DOUBLE_EQ(t.value(), 100.0);
}

// A damaged amount counts as zero, so 32,767 records of the largest sound
// amount still sum without overflow.
TEST(ExactTotal, DamagedAmountsCountAsZero) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 9.0000001e13, -8.9e15}) {
    ExactTotal t;
    t.add(1.25);
    t.add(bad);
    t.subtract(bad);
    EXPECT_EQ(t.value(), 1.25) << bad;
  }
  ExactTotal t;
  for (int i = 0; i < 32767; ++i) t.add(9e13);
  // About 2.9e18, within int64_t's 9.2e18.
  EXPECT_EQ(t.whole(), 32767 * 90'000'000'000'000LL);
}

}  // namespace
}  // namespace qlrpt
