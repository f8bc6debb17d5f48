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
  EXPECT_EQ(short_date("1130"), "11/30/");
  EXPECT_EQ(upper(period_ending_phrase("013124")), "FOR THE PERIOD ENDING JANUARY 31, 2024");
  EXPECT_EQ(long_date("033199"), "March 31, 1999");
  EXPECT_EQ(long_date("063005"), "June 30, 2005");
  EXPECT_EQ(long_date("000080"), " 00, 1980");  // no month name for 00
  EXPECT_EQ(mm_dd_yy(CalendarDate{2026, 1, 5}), "01/05/26");
  EXPECT_EQ(mmddyy(CalendarDate{2026, 12, 21}), "122126");
}

TEST(HostText, LeadingNumberAndWholeNumberForms) {
  struct Case {
    std::string_view text;
    double want;
  };
  const Case cases[] = {{"12", 12}, {" 7x", 7}, {"-3", -3}, {"abc", 0}, {"", 0}, {"2.5", 2.5}, {"0005", 5}};
  for (const Case& c : cases) EXPECT_EQ(text_value(c.text), c.want) << c.text;
  EXPECT_EQ(text_value16("99999"), 32767);
  EXPECT_EQ(number_text(5), " 5");
  EXPECT_EQ(number_text(-5), "-5");
  EXPECT_EQ(number_right(12345, 4), "2345");
  EXPECT_EQ(number_right(7, 4), "   7");
}

}  // namespace
}  // namespace qlrpt
