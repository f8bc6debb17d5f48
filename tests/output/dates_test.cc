/*
 * Pins the texts made from dates: six-digit host dates turned into slashed, long and period forms,
 * and calendar dates turned into month-first texts. The second group is compared with snprintf
 * over odd dates as well as real ones.
 */
#include "output/dates.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "core/host_text.h"
#include "core/platform.h"

namespace qlrpt {
namespace {

TEST(Dates, ShortAndLongForms) {
  EXPECT_EQ(short_date("113026"), "11/30/26");
  EXPECT_EQ(short_date("11/30/26"), "11/30/26");
  EXPECT_EQ(short_date("11-30-26"), "11-30-26");
  // Four digits fill only month and day, so nothing follows the second slash.
  EXPECT_EQ(short_date("1130"), "11/30/");
  EXPECT_EQ(upper(period_ending_phrase("013124")), "FOR THE PERIOD ENDING JANUARY 31, 2024");
  // The century comes from the two-digit year: 99 and 80 give 1999 and 1980, 05 gives 2005.
  EXPECT_EQ(long_date("033199"), "March 31, 1999");
  EXPECT_EQ(long_date("063005"), "June 30, 2005");
  EXPECT_EQ(long_date("000080"), " 00, 1980");  // no month name for 00
  EXPECT_EQ(mm_dd_yy(CalendarDate{2026, 1, 5}), "01/05/26");
  EXPECT_EQ(mmddyy(CalendarDate{2026, 12, 21}), "122126");
}

// Today's texts keep their printf forms for any date a platform hands out,
// a damaged one included.
TEST(Dates, TodaysTextsAreTheirPrintfForms) {
  // A remainder keeps its sign, so month -11 prints as "-11", while month 123 prints as "23" and
  // year 12345 as "45", or "2345" where four digits are kept.
  const CalendarDate days[] = {{2026, 1, 5}, {1999, 12, 31}, {12345, 123, 7}, {-5, 3, -1}, {0, 0, 0}, {2026, -11, 30}};
  for (const CalendarDate& d : days) {
    char want[64];
    std::snprintf(want, sizeof want, "%02d%02d%02d", d.month % 100, d.day % 100, d.year % 100);
    EXPECT_EQ(mmddyy(d), want) << d.year << " " << d.month << " " << d.day;
    std::snprintf(want, sizeof want, "%02d/%02d/%02d", d.month % 100, d.day % 100, d.year % 100);
    EXPECT_EQ(mm_dd_yy(d), want) << d.year << " " << d.month << " " << d.day;
    std::snprintf(want, sizeof want, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
    EXPECT_EQ(system_date_text(d), want) << d.year << " " << d.month << " " << d.day;
  }
}

}  // namespace
}  // namespace qlrpt
