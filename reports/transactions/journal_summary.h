// The end of the journal listing: the total of all journals, the period's
// debit and credit totals and the check of the prior-period adjustments
// ("PADJ" records), sorted by date into fourteen buckets of earlier periods
// that must each balance.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/cents.h"

namespace qlrpt {

class RunContext;
class JournalPages;
struct JournalMasks;

inline constexpr std::string_view kAdjustmentJournal = "PADJ";

struct PostingTotals {
  int from = 0;
  int to = 0;
  Cents grand;
  Cents debit;
  Cents credit;  // magnitudes of the credits
};

class PriorPeriodBuckets {
 public:
  static constexpr int kBuckets = 14;  // 1 to 13 periods back, 14 anything older

  // curdate: MMDDYY of the current period; periods_per_year 12 or 13.
  PriorPeriodBuckets(std::string_view curdate, int periods_per_year);

  // The bucket of an adjustment dated tdate (MMDDYY), 0 for none.
  //  12 periods: the month of tdate, 12 more per year before CURDATE's year
  //              (January of last year is 13); past 14 is 14.
  //  13 periods: the four-week period, counted back from CURDATE, whose end
  //              is on or less than 28 days after tdate; 14 before the 13th.
  int bucket_of(std::string_view tdate) const;
  // Adds an adjustment to its bucket's debit or credit sum.
  void add(std::string_view tdate, double amount);

  // Period end of bucket b (1 to 13) as MMDDYY.
  const std::string& label(int b) const { return labels_[static_cast<std::size_t>(b - 1)]; }
  // The last date of bucket 14 as its line names it, MMDDYY.
  std::string prior_year_date() const;

  double debit(int b) const { return debit_[static_cast<std::size_t>(b - 1)]; }
  double credit(int b) const { return credit_[static_cast<std::size_t>(b - 1)]; }
  bool used(int b) const { return debit(b) != 0 || credit(b) != 0; }
  bool balances(int b) const;

 private:
  int month_ = 0, day_ = 0, year_ = 0;  // of CURDATE, two-digit values
  int periods_per_year_ = 12;
  std::array<std::string, kBuckets - 1> labels_{};
  std::array<int, kBuckets - 1> period_end_days_{};  // 13 periods: day numbers of the labels
  std::array<double, kBuckets> debit_{};
  std::array<double, kBuckets> credit_{};  // magnitudes
};

// Writes the summary block after the listing's last journal line; true when
// a bucket does not balance and the warning is to be shown.
[[nodiscard]] bool write_posting_summary(JournalPages& pages, const JournalMasks& masks, const PostingTotals& totals,
                                         const PriorPeriodBuckets& buckets);

// The message box of unbalanced prior-period adjustments.
void show_prior_period_warning(RunContext& ctx);

}  // namespace qlrpt
