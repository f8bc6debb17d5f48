// The fiscal period of a date, by each report's own rule.
//
// The host works the period out in seven places and no two agree on every
// date: they read the month as a double or a 16-bit integer, round or cut,
// count four-week periods by day numbers, by days of the year or not at all,
// and wrap results outside the year differently. Reports must keep printing
// what they print, so each keeps its rule, named here for the report it
// belongs to, and the rules live side by side where their differences show.
//
//   st.FISCALPER = fiscal_period(FiscalRule::kGrossProfit, {st.CURDATE, st.FYEND, periods_code});
#pragma once

#include <cstdint>
#include <string_view>

namespace qlrpt {

enum class FiscalRule {
  kClientProfile,  // LOADCLIENT: months as read, else PERIOD13
  kAccountDetail,  // months; a 13-period year's last month splits at 20 days
  kYearToDate,     // months (a December year end: the month itself), else days by month lengths, rounded
  kGrossProfit,    // months for code 12, else days of the year, cut
  kTaxSummary,     // months, PERIOD13 plus 13 below 1, else the period as it was
  kStatements,     // months rounded or PERIOD13, then wrapped into the year
  kPriorPeriod,    // the options dialog's prior-period journal date: months rounded, else PERIOD13
};

struct FiscalDate {
  std::string_view date;   // MMDDYY: CURDATE, or the date typed in the dialog
  std::string_view fyend;  // FYEND as the report holds it (MMDD, MMDDYY, or "12")
  int periods = 12;        // the periods code or PERIODSPERYEAR as the report reads it
  // The year-to-date rule reads no year-end month when no client record was
  // read, whatever FYEND holds.
  bool client_record = true;
  // FISCALPER before the rule: the tax summary and statements keep it for a
  // periods number other than 12 and 13.
  int16_t previous = 0;
};

int16_t fiscal_period(FiscalRule rule, const FiscalDate& d);

// PERIOD13's rule: the period of date (MMDDYY) counted back from the year end
// in blocks of 28 days; a four-character year end takes date's year.
int16_t four_week_period(std::string_view fyend, std::string_view date);

}  // namespace qlrpt
