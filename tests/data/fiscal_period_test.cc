#include "data/fiscal_period.h"

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

using R = FiscalRule;

// Each report's rule on the dates where the rules part: a year end in
// December, the first days of a four-week year, the year end's own month,
// a month of 0, and periods numbers other than 12 and 13.
TEST(FiscalPeriod, EachReportKeepsItsOwnRule) {
  struct Case {
    R rule;
    const char* date;
    const char* fyend;
    int periods;
    bool client_record;
    int16_t previous;
    int16_t expected;
  };
  const Case cases[] = {
      // Months: every rule agrees on an ordinary date.
      {R::kClientProfile, "030126", "1231", 12, true, 0, 3},
      {R::kAccountDetail, "030126", "1231", 12, true, 0, 3},
      {R::kYearToDate, "030126", "1231", 12, true, 0, 3},
      {R::kGrossProfit, "030126", "1231", 12, true, 0, 3},
      {R::kTaxSummary, "030126", "1231", 12, true, 0, 3},
      {R::kStatements, "030126", "1231", 12, true, 0, 3},
      {R::kPriorPeriod, "030126", "1231", 12, true, 0, 3},
      {R::kClientProfile, "070126", "0630", 12, true, 0, 1},
      {R::kClientProfile, "063026", "0630", 12, true, 0, 12},
      // A month of 0: the account detail reads it as January.
      {R::kClientProfile, "000126", "1231", 12, true, 0, 0},
      {R::kAccountDetail, "000126", "1231", 12, true, 0, 1},
      {R::kStatements, "000126", "1231", 12, true, 0, 12},
      // No client record: the year-to-date rule reads no year-end month.
      {R::kYearToDate, "030126", "0630", 12, false, 0, 3},
      {R::kYearToDate, "030126", "0630", 12, true, 0, 9},
      // The year end's own month in a 13-period year: the account detail
      // splits it at 20 days, the four-week rules count back.
      {R::kAccountDetail, "121526", "1231", 13, true, 0, 13},
      {R::kAccountDetail, "120526", "1231", 13, true, 0, 12},
      {R::kClientProfile, "121526", "1231", 13, true, 0, 13},
      {R::kClientProfile, "120226", "1231", 13, true, 0, 12},
      // Early January of a four-week year: 364 days before the year end is
      // period 0 by PERIOD13; the tax summary and statements lift it to 13.
      {R::kClientProfile, "010126", "1231", 13, true, 0, 0},
      {R::kPriorPeriod, "010126", "1231", 13, true, 0, 0},
      {R::kTaxSummary, "010126", "1231", 13, true, 0, 13},
      {R::kStatements, "010126", "1231", 13, true, 0, 13},
      {R::kGrossProfit, "010126", "1231", 13, true, 0, 0},
      {R::kClientProfile, "010526", "1231", 13, true, 0, 1},
      {R::kGrossProfit, "010526", "1231", 0, true, 0, 1},
      {R::kYearToDate, "010526", "1231", 13, true, 0, 0},  // rounds 358 / 28 up
      // Other periods numbers.
      {R::kClientProfile, "010526", "1231", 0, true, 0, 1},  // four-week
      {R::kPriorPeriod, "030126", "1231", 0, true, 0, 3},    // months
      {R::kTaxSummary, "030126", "1231", 0, true, 7, 7},     // as it was
      {R::kStatements, "030126", "1231", 0, true, 7, 7},
      {R::kStatements, "030126", "1231", 14, true, 0, 12},
      {R::kStatements, "030126", "12", 12, true, 0, 3},
  };
  for (const Case& c : cases) {
    const FiscalDate d{c.date, c.fyend, c.periods, c.client_record, c.previous};
    EXPECT_EQ(fiscal_period(c.rule, d), c.expected)
        << static_cast<int>(c.rule) << " " << c.date << " " << c.fyend << " " << c.periods;
  }
}

TEST(FiscalPeriod, FourWeekPeriodTakesTheDatesYearForAShortYearEnd) {
  EXPECT_EQ(four_week_period("1231", "070126"), four_week_period("123126", "070126"));
  EXPECT_EQ(four_week_period("123126", "070126"), 7);  // 183 days: 6 whole blocks
  EXPECT_EQ(four_week_period("123125", "010526"), 1);  // a year end before the date wraps a year on
}

}  // namespace
}  // namespace qlrpt
