#include "data/fiscal_period.h"

#include <cmath>
#include <string>

#include "core/host_text.h"
#include "core/rounding.h"

namespace qlrpt {

namespace {

constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Month, day or year of a MMDDYY text: the leading number of two characters.
double part(std::string_view date, std::size_t pos) { return text_value(mid(date, pos, 2)); }
int part16(std::string_view date, std::size_t pos) { return text_value16(mid(date, pos, 2)); }

// 365 x YY + YY / 4 (truncated) + DD + the lengths of the months before MM,
// February always 28. Single precision, as the host holds day numbers.
float day_number(std::string_view date) {
  const auto mm = static_cast<float>(part(date, 0));
  const auto dd = static_cast<float>(part(date, 2));
  const auto yy = static_cast<float>(part(date, 4));
  float n = 365.0f * yy + static_cast<float>(static_cast<int>(yy / 4.0f)) + dd;
  for (int i = 1; i <= 12; ++i)
    if (mm > static_cast<float>(i)) n += static_cast<float>(kMonthLength[i - 1]);
  return n;
}

// DD plus the days of the months before MM, February always 28.
double day_of_year(std::string_view mmdd) {
  const double month = part(mmdd, 0);
  double day = part(mmdd, 2);
  for (int i = 1; i <= 12; ++i)
    if (month > i) day += kMonthLength[i - 1];
  return day;
}

// Days of the months before month m (1 to 12).
int days_before(int month) {
  int days = 0;
  for (int i = 1; i < month && i <= 12; ++i) days += kMonthLength[i - 1];
  return days;
}

int wrap12(int p) { return p < 1 ? p + 12 : p; }

// The month of date less the year-end month, each the value of its first two
// characters, 12 added below 1, rounded.
int16_t months(const FiscalDate& d) {
  double p = part(d.date, 0) - part(d.fyend, 0);
  if (p < 1) p += 12;
  return static_cast<int16_t>(round_half_even(p));
}

int16_t account_detail(const FiscalDate& d) {
  int year_end_month = part16(d.fyend, 0);
  if (year_end_month <= 0) year_end_month = 12;
  int month = part16(d.date, 0);
  if (month <= 0) month = 1;
  int period = month - year_end_month;
  // A 13-period year's last month holds periods 12 and 13: the last 20 days
  // before the year end are period 13.
  if (d.periods == 13 && month == year_end_month) period = part16(d.fyend, 2) - part16(d.date, 2) < 20 ? 13 : 12;
  return static_cast<int16_t>(wrap12(period));
}

int16_t year_to_date(const FiscalDate& d) {
  const int cm = part16(d.date, 0), cd = part16(d.date, 2);
  const int fm = d.client_record ? part16(d.fyend, 0) : 0, fd = part16(d.fyend, 2);
  if (d.periods != 13) {
    if (fm == 12) return static_cast<int16_t>(cm);
    return static_cast<int16_t>(wrap12(cm - fm));
  }
  // Four-week periods counted back from the year end.
  const int y = cm > fm ? 1 : 0;
  const int k = y == 0 ? 2 : 1;
  const int days = 365 * y + (fd - k) - days_before(cm) + days_before(fm) - cd;
  return static_cast<int16_t>(13 - round_half_even(days / 28.0));
}

int16_t gross_profit(const FiscalDate& d) {
  if (d.periods == 12) return static_cast<int16_t>(wrap12(static_cast<int>(part(d.date, 0) - part(d.fyend, 0))));
  double days = day_of_year(d.fyend) - day_of_year(d.date);
  if (days < 0) days += 365;
  return static_cast<int16_t>(13 - std::trunc(days / 28));
}

int16_t tax_summary(const FiscalDate& d) {
  const double year_end_month = text_value(d.fyend) == 0 ? 12 : part(d.fyend, 0);
  if (d.periods == 12) return static_cast<int16_t>(wrap12(static_cast<int>(part(d.date, 0) - year_end_month)));
  if (d.periods == 13) {
    const int16_t p = four_week_period(d.fyend, d.date);
    return static_cast<int16_t>(p < 1 ? p + 13 : p);
  }
  return d.previous;
}

int16_t statements(const FiscalDate& d) {
  const auto month_of = [](std::string_view mmdd) { return static_cast<int>(round_half_even(part(mmdd, 0))); };
  int16_t p = d.previous;
  if (d.periods == 12)
    p = static_cast<int16_t>(wrap12(month_of(d.date) - month_of(d.fyend)));
  else if (d.periods == 13)
    p = four_week_period(d.fyend, d.date);
  if (p < 1 || p > d.periods) p = static_cast<int16_t>(p + d.periods);
  if (p < 1 || p > 13) p = 12;
  return p;
}

}  // namespace

int16_t four_week_period(std::string_view fyend, std::string_view date) {
  std::string year_end(fyend);
  if (year_end.size() == 4) year_end += date.substr(date.size() < 2 ? 0 : date.size() - 2);
  float d = day_number(year_end) - day_number(date);
  while (d < 0) d += 365.0f;
  const double q = std::trunc(round_half_even(d) / 28.0);
  return static_cast<int16_t>(13 - q);
}

int16_t fiscal_period(FiscalRule rule, const FiscalDate& d) {
  switch (rule) {
    // LOADCLIENT takes any code but 12 as four-week periods, the dialog any
    // but 13 as months.
    case FiscalRule::kClientProfile: return d.periods == 12 ? months(d) : four_week_period(d.fyend, d.date);
    case FiscalRule::kPriorPeriod: return d.periods == 13 ? four_week_period(d.fyend, d.date) : months(d);
    case FiscalRule::kAccountDetail: return account_detail(d);
    case FiscalRule::kYearToDate: return year_to_date(d);
    case FiscalRule::kGrossProfit: return gross_profit(d);
    case FiscalRule::kTaxSummary: return tax_summary(d);
    case FiscalRule::kStatements: return statements(d);
  }
  return d.previous;
}

}  // namespace qlrpt
