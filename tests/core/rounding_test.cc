/*
 * Checks column centring and number rounding, chiefly at exact halves.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qlrpt {
namespace {

TEST(Centring, HalvesGoToTheEvenColumn) {
  // (80 - 25) / 2 is 27.5, which goes up to 28, while (80 - 27) / 2 is 26.5, which goes down to
  // 26.
  EXPECT_EQ(centre_column(80, 25), 28);
  EXPECT_EQ(centre_column(80, 27), 26);
  EXPECT_EQ(centre_column(132, 20), 56);
  EXPECT_EQ(centre_column(80, 0), 40);
}

TEST(Rounding, HalfEvenAgreesWithNearbyintOverHalves) {
  for (int i = -2000; i <= 2000; ++i) {
    const double x = i / 2.0;
    EXPECT_EQ(round_half_even(x), std::nearbyint(x)) << x;
  }
  EXPECT_EQ(round_half_even(2.5000001), 3);
  EXPECT_EQ(round_half_away(2.5), 3);
  EXPECT_EQ(round_half_away(-2.5), -3);
}

}  // namespace
}  // namespace qlrpt
