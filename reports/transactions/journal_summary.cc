#include "reports/transactions/journal_summary.h"

#include <cmath>

#include "core/host_text.h"
#include "core/run_context.h"
#include "output/printer_codes.h"
#include "core/rounding.h"
#include "reports/transactions/journal_header.h"
#include "reports/transactions/journal_masks.h"

namespace qlrpt {

namespace {

constexpr int kPeriodDays = 28;
constexpr double kBalanceTolerance = 0.005;
constexpr std::string_view kWarning = " WARNING: Prior Period\r\n      entries are\r\n    out of balance";
constexpr std::string_view kWarningTitle = "Caution:";

// Two characters of a MMDDYY date as a number; damaged text gives 0 or
// whatever number it starts with, never anything that indexes.
int date_part(std::string_view date, std::size_t pos) {
  return static_cast<int>(round_half_even(text_value(mid(date, pos, 2))));
}

// Month lengths without leap days, as the period arithmetic counts them; a
// month outside 1 to 12 (a damaged date) has no length.
int month_length(int m, bool leap_february = false) {
  static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && leap_february ? 29 : kLength[m - 1];
}

// The host's two-digit leap rule, exact from 1980 to 2079.
bool leap_year(int yy) { return yy % 4 == 0; }

int day_number(int m, int d, int y) {
  int n = 365 * y + d;
  for (int k = 1; k < m && k <= 12; ++k) n += month_length(k);
  return n;
}

std::string mmddyy(int m, int d, int y) { return two_digits(m) + two_digits(d) + two_digits(y); }

}  // namespace

PriorPeriodBuckets::PriorPeriodBuckets(std::string_view curdate, int periods_per_year)
    : month_(date_part(curdate, 0)),
      day_(date_part(curdate, 2)),
      year_(date_part(curdate, 4)),
      periods_per_year_(periods_per_year) {
  if (periods_per_year_ == 13) {
    // Four-week steps back from CURDATE; each step's end labels its bucket.
    int m = month_, d = day_, y = year_;
    for (std::size_t k = 0; k < labels_.size(); ++k) {
      d -= kPeriodDays;
      if (d < 1) {
        if (--m < 1) {
          m = 12;
          if (--y < 0) y = 99;
        }
        d += month_length(m);
      }
      labels_[k] = mmddyy(m, d, y);
      period_end_days_[k] = day_number(m, d, y);
    }
  } else {
    // Bucket b is month b of CURDATE's year, 13 January of the year before;
    // each is named by the last day of its month.
    for (std::size_t k = 0; k < labels_.size(); ++k) {
      const int m = static_cast<int>(k % 12) + 1;
      int y = year_ - static_cast<int>(k / 12);
      if (y < 0) y += 100;
      labels_[k] = mmddyy(m, month_length(m, leap_year(y)), y);
    }
  }
}

int PriorPeriodBuckets::bucket_of(std::string_view tdate) const {
  const int m = date_part(tdate, 0), d = date_part(tdate, 2), y = date_part(tdate, 4);
  if (periods_per_year_ == 13) {
    const int day = day_number(m, d, y);
    for (std::size_t k = 0; k < period_end_days_.size(); ++k) {
      const int before_end = period_end_days_[k] - day;
      if (before_end >= 0 && before_end < kPeriodDays) return static_cast<int>(k) + 1;
    }
    // Everything before the thirteenth period is the prior year, the day
    // just outside that period included.
    return period_end_days_.back() - day >= kPeriodDays ? kBuckets : 0;
  }
  const int b = m + 12 * (year_ - y);
  if (b <= 0) return 0;
  return b > kBuckets ? kBuckets : b;
}

void PriorPeriodBuckets::add(std::string_view tdate, double amount) {
  const int b = bucket_of(tdate);
  // Damaged amounts count as zero, as they do in every total.
  if (b == 0 || !std::isfinite(amount)) return;
  const auto i = static_cast<std::size_t>(b - 1);
  if (Cents::split(amount).value() >= 0)
    debit_[i] += amount;
  else
    credit_[i] -= amount;
}

bool PriorPeriodBuckets::balances(int b) const {
  return !(debit(b) - credit(b) > kBalanceTolerance || credit(b) - debit(b) > kBalanceTolerance);
}

std::string PriorPeriodBuckets::prior_year_date() const {
  int m = month_, d = day_, y = year_;
  if (periods_per_year_ == 13) {
    // Four weeks before CURDATE, a year earlier.
    d -= kPeriodDays;
    --y;
    if (d <= 0) {
      if (--m < 1) {
        m = 12;
        --y;
      }
      d += month_length(m, leap_year(y));
    }
  } else {
    // The last day of the month before CURDATE's month, a year earlier.
    if (--m < 1) {
      m = 12;
      --y;
    }
    --y;
    d = month_length(m, leap_year(y < 0 ? y + 100 : y));
  }
  if (y < 0) y += 100;
  return mmddyy(m, d, y);
}

namespace {

void write_totals_heading(ReportWriter& out, const RunState& st) {
  out.tab(55).text("Tot Debits    Tot Credits").end_line();
  out.tab(55).text(repeat(st.RULE1, 25)).end_line();
}

void write_debit_credit(ReportWriter& out, const JournalMasks& masks, double debit, double credit) {
  out.tab(51).amount(masks.debit, debit).amount(masks.credit, credit).end_line();
}

Row debit_credit_row(ReportFrame& frame, std::string_view kind, const JournalMasks& masks, double debit, double credit) {
  return std::move(frame.new_row(kind).amount("debit", masks.debit, debit).amount("credit", masks.credit, credit));
}

// Writes the bucket lines; true when one of them does not balance.
bool write_bucket_lines(JournalPages& pages, const JournalMasks& masks, const PriorPeriodBuckets& buckets) {
  ReportWriter& out = pages.out();
  bool unbalanced = false;
  for (int b = 1; b < PriorPeriodBuckets::kBuckets; ++b) {
    if (!buckets.used(b)) continue;
    out.tab(5).text("Period ending ").text(buckets.label(b));
    write_debit_credit(out, masks, buckets.debit(b), buckets.credit(b));
    pages.frame().row(std::move(debit_credit_row(pages.frame(), "period_total", masks, buckets.debit(b), buckets.credit(b)).date("date", buckets.label(b))));
    unbalanced |= !buckets.balances(b);
  }
  constexpr int kPriorYear = PriorPeriodBuckets::kBuckets;
  if (buckets.used(kPriorYear)) {
    out.tab(5).text("Prior year, Period ending on or before:").text(buckets.prior_year_date());
    write_debit_credit(out, masks, buckets.debit(kPriorYear), buckets.credit(kPriorYear));
    pages.frame().row(std::move(debit_credit_row(pages.frame(), "prior_year_total", masks, buckets.debit(kPriorYear), buckets.credit(kPriorYear))
                                    .date("date", buckets.prior_year_date())));
    unbalanced |= !buckets.balances(kPriorYear);
  }
  return unbalanced;
}

}  // namespace

bool write_posting_summary(JournalPages& pages, const JournalMasks& masks, const PostingTotals& totals,
                           const PriorPeriodBuckets& buckets) {
  ReportWriter& out = pages.out();
  const RunState& st = pages.state();
  const double grand = totals.grand.value();

  out.tab(5).text("Total for all Journals ").text(number_text(totals.to - totals.from + 1)).text(" Entries ");
  out.tab(68).amount(masks.for_amount(grand), grand).end_line();
  pages.frame().row(pages.frame().new_row("grand_total").count("entries", totals.to - totals.from + 1).amount("journal_total", masks.for_amount(grand), grand));
  out.tab(69).text(repeat(st.RULE1, 11)).end_line();
  out.tab(69).control(codes::reverse_feed(30)).text(repeat(st.RULE1, 11)).control(codes::reverse_feed(6)).end_line();
  out.end_line();
  pages.lines() += 3;
  if (pages.lines() + 4 > JournalPages::kPageLength) pages.start_page();

  write_totals_heading(out, st);
  out.tab(5).text("Current Postings - Records ").text(number_digits(totals.from)).text(" to ").text(number_digits(totals.to));
  write_debit_credit(out, masks, totals.debit.value(), totals.credit.value());
  pages.frame().row(debit_credit_row(pages.frame(), "posting_total", masks, totals.debit.value(), totals.credit.value()));
  // A debit total of a million or more takes the wider mask's room.
  const bool wide = totals.debit.whole() >= 1000000;
  out.tab(wide ? 52 : 55).control(codes::reverse_feed(16)).text(repeat(st.RULE2, wide ? 28 : 25));
  out.control(codes::kEmphasisOff).end_line();
  pages.lines() += 8;

  int used = 0;
  for (int b = 1; b <= PriorPeriodBuckets::kBuckets; ++b) used += buckets.used(b) ? 1 : 0;
  if (used == 0) return false;
  if (pages.lines() + used + 1 > JournalPages::kPageLength) {
    pages.start_page();
    write_totals_heading(out, st);
  }
  const bool unbalanced = write_bucket_lines(pages, masks, buckets);
  out.tab(55).text(repeat(st.RULE2, 25)).control(codes::kEmphasisOff).end_line();
  return unbalanced;
}

void show_prior_period_warning(RunContext& ctx) { ctx.platform().message_box(kWarning, kWarningTitle); }

}  // namespace qlrpt
