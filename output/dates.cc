#include "output/dates.h"

#include <array>
#include <cstdio>

#include "core/century.h"
#include "core/host_text.h"
#include "core/platform.h"

namespace qlrpt {

namespace {
constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
}  // namespace

std::string_view month_name(int month) {
  return month >= 1 && month <= 12 ? kMonths[static_cast<std::size_t>(month - 1)] : std::string_view();
}

std::string_view century(int two_digit_year) { return in_2000s(two_digit_year) ? "20" : "19"; }

std::string slashed_date(std::string_view date, YearPart year) {
  if (date.size() == 6) return std::string(slashed_six(date).view());
  std::string s(mid(date, 0, 2));
  s += '/';
  s += mid(date, 2, 2);
  s += '/';
  s += year == YearPart::kTwoDigits ? mid(date, 4, 2) : mid(date, 4);
  return s;
}

std::string short_date(std::string_view date) {
  if (date.find('/') != std::string_view::npos || date.find('-') != std::string_view::npos) return std::string(date);
  return slashed_date(date, YearPart::kKeepTail);
}

std::string long_date(std::string_view mmddyy) {
  const int month = static_cast<int>(text_value(mid(mmddyy, 0, 2)));
  const std::string_view yy = mid(mmddyy, 4, 2);
  return std::string(month_name(month)) + " " + std::string(mid(mmddyy, 2, 2)) + ", " +
         std::string(century(static_cast<int>(text_value(yy)))) + std::string(yy);
}

std::string period_ending_phrase(std::string_view mmddyy) { return "FOR THE PERIOD ENDING " + long_date(mmddyy); }

std::string mmddyy(const CalendarDate& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", d.month % 100, d.day % 100, d.year % 100);
  return buf;
}

std::string mm_dd_yy(const CalendarDate& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month % 100, d.day % 100, d.year % 100);
  return buf;
}

std::string system_date_text(const CalendarDate& d) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return buf;
}

}  // namespace qlrpt
