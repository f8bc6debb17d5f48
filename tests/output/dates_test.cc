/*
 * Pins how six-digit dates and calendar dates are turned into report text, including short and
 * zero input.
 */
#include "output/dates.h"

#include <gtest/gtest.h>

#include "core/host_text.h"
#include "core/platform.h"

namespace qlrpt {
namespace {

TEST(Dates, ShortAndLongForms) {
  EXPECT_EQ(short_date("113026"), "11/30/26");
  EXPECT_EQ(short_date("11/30/26"), "11/30/26");
  EXPECT_EQ(short_date("11-30-26"), "11-30-26");
  // The slashes stay even when the year is missing.
  EXPECT_EQ(short_date("1130"), "11/30/");
  EXPECT_EQ(upper(period_ending_phrase("013124")), "FOR THE PERIOD ENDING JANUARY 31, 2024");
  // Two-digit years 99 and 80 give 19xx, 05 and 24 give 20xx.
  EXPECT_EQ(long_date("033199"), "March 31, 1999");
  EXPECT_EQ(long_date("063005"), "June 30, 2005");
  EXPECT_EQ(long_date("000080"), " 00, 1980");  // no month name for 00
  EXPECT_EQ(mm_dd_yy(CalendarDate{2026, 1, 5}), "01/05/26");
  EXPECT_EQ(mmddyy(CalendarDate{2026, 12, 21}), "122126");
}

}  // namespace
}  // namespace qlrpt
