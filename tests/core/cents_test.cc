#include "core/cents.h"

#include <gtest/gtest.h>

#include <limits>

namespace qlrpt {
namespace {

// The host's split keeps whole units and hundredths apart (the hundredths may
// be negative); the one-step rounding gives the same count of cents for
// ordinary amounts; both count a damaged amount as zero.
TEST(Cents, SplitsAndRoundsAmounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double amount;
    int64_t whole, hundredths;  // of split
    int64_t rounded;            // cents of rounded
  };
  const Case cases[] = {
      {12.34, 12, 34, 1234},     {-0.5, 0, -50, -50},     {2.5, 2, 50, 250},    {3.5, 4, -50, 350},
      {-1234.56, -1235, 44, -123456}, {0.125, 0, 12, 12}, {0.135, 0, 14, 14},  {nan, 0, 0, 0},
      {inf, 0, 0, 0},            {-inf, 0, 0, 0},         {9.0000001e13, 0, 0, 0}, {-8.9e15, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Cents s = Cents::split(c.amount);
    EXPECT_EQ(s.whole(), c.whole) << c.amount;
    EXPECT_EQ(s.hundredths(), c.hundredths) << c.amount;
    EXPECT_EQ(Cents::rounded(c.amount).cents(), c.rounded) << c.amount;
  }
}

TEST(Cents, TotalsKeepTheirPartsAndCompareByAmount) {
  Cents t;
  for (int i = 0; i < 1000; ++i) t.add(0.1);
  EXPECT_EQ(t.whole(), 0);
  EXPECT_EQ(t.hundredths(), 10000);
  EXPECT_EQ(t.value(), 100.0);
  EXPECT_EQ(t, Cents::split(100.0));  // parts differ, amounts agree

  Cents credit;
  credit.subtract(-5.25);  // a credit total holds the magnitude
  EXPECT_EQ(credit.cents(), 525);
  EXPECT_EQ((t - credit).cents(), 10000 - 525);
  EXPECT_LT(credit, t);
  EXPECT_EQ(Cents::of_hundredths(-1).value(), -0.01);
  t.clear();
  EXPECT_EQ(t.cents(), 0);

  Cents big;
  for (int i = 0; i < 32767; ++i) big.add(9e13);
  EXPECT_EQ(big.whole(), 32767 * 90'000'000'000'000LL);
}

}  // namespace
}  // namespace qlrpt
