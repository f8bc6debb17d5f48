/*
 * Checks centre_column, round_half_even and round_half_away at ties, where rounding rules differ,
 * and round_half_even also at the limits of double.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qlrpt {
namespace {

// (80 - 25) / 2 is 27.5 and goes up to 28, while (80 - 27) / 2 is 26.5 and goes down to 26.
TEST(Centring, HalvesGoToTheEvenColumn) {
  EXPECT_EQ(centre_column(80, 25), 28);
  EXPECT_EQ(centre_column(80, 27), 26);
  EXPECT_EQ(centre_column(132, 20), 56);
  EXPECT_EQ(centre_column(80, 0), 40);
}

TEST(Rounding, HalfEvenAgreesWithNearbyintOverHalves) {
  // nearbyint follows the current rounding mode, by default half to even, so it serves as the
  // reference.
  for (int i = -2000; i <= 2000; ++i) {
    const double x = i / 2.0;
    EXPECT_EQ(round_half_even(x), std::nearbyint(x)) << x;
  }
  EXPECT_EQ(round_half_even(2.5000001), 3);

  // Neighbours of halves, the edge of whole doubles, signed zeros and what
  // is not finite.
  struct Case {
    double x, rounded;
  };
  const Case cases[] = {
      {std::nextafter(0.5, 0.0), 0},
      {std::nextafter(0.5, 1.0), 1},
      {std::nextafter(-0.5, 0.0), 0},
      {std::nextafter(-0.5, -1.0), -1},
      {std::nextafter(1.5, 1.0), 1},
      {-0.25, 0},
      {0x1p52 - 0.5, 0x1p52},
      {-(0x1p52 - 1.5), -(0x1p52 - 2)},
      {0x1p52 + 1, 0x1p52 + 1},
      {-0x1p60, -0x1p60},
      {1e300, 1e300},
      {HUGE_VAL, HUGE_VAL},
      {-HUGE_VAL, -HUGE_VAL},
  };
  for (const Case& c : cases) EXPECT_EQ(round_half_even(c.x), c.rounded) << c.x;
  // -0.0 compares equal to 0, so the sign needs its own check: -0.25 and -0.5 round to plain zero,
  // but -0.0 keeps its sign.
  EXPECT_FALSE(std::signbit(round_half_even(-0.25)));
  EXPECT_FALSE(std::signbit(round_half_even(-0.5)));
  EXPECT_TRUE(std::signbit(round_half_even(-0.0)));
  EXPECT_TRUE(std::isnan(round_half_even(NAN)));
  EXPECT_EQ(round_half_away(2.5), 3);
  EXPECT_EQ(round_half_away(-2.5), -3);
}

}  // namespace
}  // namespace qlrpt
