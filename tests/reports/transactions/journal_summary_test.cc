#include "reports/transactions/journal_summary.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

TEST(PriorPeriodBuckets, TwelvePeriodsBucketByMonthAndYear) {
  struct Case { std::string_view curdate, tdate; int want; };
  const Case cases[] = {
      {"031599", "021099", 2},
      {"031599", "011098", 13},
      {"031599", "061098", 14},
      {"031599", "121098", 14},
      {"031599", "031599", 3},   // the current month has a bucket of its own
      {"031599", "120199", 12},
      {"031599", "010197", 14},  // 25 and more are bucket 14 too
      {"031526", "060127", 0},   // a later year is no prior period
      {"031526", "      ", 14},  // a blank date counts as month 0 of year 0
      {"031526", "991526", 14},  // a damaged month indexes nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(PriorPeriodBuckets(c.curdate, 12).bucket_of(c.tdate), c.want) << c.curdate << " / " << c.tdate;
}

TEST(PriorPeriodBuckets, ThirteenPeriodsBucketByFourWeekPeriodsBack) {
  // From March 10: periods end February 10, January 13, ... and, 364 days
  // back, March 11 of the year before.
  struct Case { std::string_view tdate; int want; };
  const Case cases[] = {
      {"031026", 0},  {"021126", 0},                   // within the current period
      {"021026", 1},  {"011426", 1},  {"011326", 2},   // on the first end, 27 and 28 days before it
      {"031125", 13}, {"021225", 13},
      {"021125", 14},  // 28 days before the thirteenth end: the prior year
      {"010120", 14},
      {"040126", 0},  // after CURDATE
  };
  const PriorPeriodBuckets buckets("031026", 13);
  for (const Case& c : cases) EXPECT_EQ(buckets.bucket_of(c.tdate), c.want) << c.tdate;
  EXPECT_EQ(buckets.label(1), "021026");
  EXPECT_EQ(buckets.label(2), "011326");
  EXPECT_EQ(buckets.label(13), "031125");
}

TEST(PriorPeriodBuckets, ThirteenPeriodsStepBackOverTheYearEnd) {
  const PriorPeriodBuckets buckets("011500", 13);
  EXPECT_EQ(buckets.label(1), "121899");  // year 00 steps back to 99
  EXPECT_EQ(buckets.label(2), "112099");
}

TEST(PriorPeriodBuckets, TwelvePeriodLabelsAreTheLastDayOfTheirMonth) {
  struct Case { std::string_view curdate; int bucket; std::string_view want; };
  const Case cases[] = {
      {"031526", 1, "013126"},  {"031526", 2, "022826"}, {"031526", 4, "043026"},
      {"031526", 12, "123126"}, {"031526", 13, "013125"},
      {"031524", 2, "022924"},  // February of a leap year
      {"031500", 2, "022900"},  {"031500", 13, "013199"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PriorPeriodBuckets(c.curdate, 12).label(c.bucket), c.want) << c.curdate << " bucket " << c.bucket;
}

TEST(PriorPeriodBuckets, PriorYearDate) {
  struct Case { std::string_view curdate; int periods; std::string_view want; };
  const Case cases[] = {
      {"031526", 12, "022825"}, {"031525", 12, "022924"}, {"011526", 12, "123124"},
      {"011500", 12, "123198"}, {"113026", 12, "103125"},
      {"031026", 13, "021025"}, {"031025", 13, "021124"},  // four weeks back, a year earlier
      {"113026", 13, "110225"}, {"011000", 13, "121398"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PriorPeriodBuckets(c.curdate, c.periods).prior_year_date(), c.want) << c.curdate << " / " << c.periods;
}

TEST(PriorPeriodBuckets, BucketBalancesWithinHalfACent) {
  struct Case { double debit, credit; bool balances; };
  const Case cases[] = {{100.00, 100.00, true}, {100.00, 100.01, false}, {100.01, 100.00, false},
                        {100.00, 100.004, true}, {0.0, 250.0, false}};
  for (const Case& c : cases) {
    PriorPeriodBuckets b("031526", 12);
    b.add("021526", c.debit);
    b.add("021526", -c.credit);
    EXPECT_EQ(b.debit(2), c.debit);
    EXPECT_EQ(b.credit(2), c.credit);
    EXPECT_EQ(b.balances(2), c.balances) << c.debit << " / " << c.credit;
  }
}

TEST(PriorPeriodBuckets, DatesOfNoBucketAndDamagedAmountsAreLeftOut) {
  PriorPeriodBuckets b("031526", 12);
  b.add("060127", 50.0);
  b.add("021526", std::numeric_limits<double>::quiet_NaN());
  b.add("021526", std::numeric_limits<double>::infinity());
  for (int k = 1; k <= PriorPeriodBuckets::kBuckets; ++k) EXPECT_FALSE(b.used(k)) << k;
}

}  // namespace
}  // namespace qlrpt
