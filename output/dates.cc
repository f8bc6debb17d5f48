/*
 * Builds the date texts of reports from MMDDYY text or CalendarDate values. Text is cut by
 * position and not checked to be a real date; long_date reads numbers from it just to pick the
 * month name and century. The CalendarDate functions reduce each part to its printed width and
 * share date_parts.
 */
#include "output/dates.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "core/century.h"
#include "core/host_text.h"
#include "core/platform.h"

namespace qlrpt {

namespace {
constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
}  // namespace

std::string_view month_name(int month) {
  // The range is tested before the index is formed: month 0 would wrap to a huge subscript.
  return month >= 1 && month <= 12 ? kMonths[static_cast<std::size_t>(month - 1)] : std::string_view();
}

std::string_view century(int two_digit_year) { return in_2000s(two_digit_year) ? "20" : "19"; }

std::string slashed_date(std::string_view date, YearPart year) {
  // slashed_six reads bytes 0 to 5 unchecked, so it gets exactly six. "12311999" goes on below and
  // gives 12/31/19, or 12/31/1999 with kKeepTail.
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
  // "013105" gives "January 31, 2005"; with a month outside 1 to 12 the text starts with the
  // blank.
  return std::string(month_name(month)) + " " + std::string(mid(mmddyy, 2, 2)) + ", " +
         std::string(century(static_cast<int>(text_value(yy)))) + std::string(yy);
}

std::string period_ending_phrase(std::string_view mmddyy) { return "FOR THE PERIOD ENDING " + long_date(mmddyy); }

namespace {

// Parts of a date as "%02d" or "%04d" (each part's width) writes them,
// separated by sep (none when 0), laid out by hand: a heading writes one on
// every page. A part below 0 takes the formatted way, with its sign.
std::string date_parts(std::initializer_list<std::pair<int, int>> parts, char sep) {
  char buf[24];
  std::size_t n = 0;
  for (const auto& [value, width] : parts) {
    // The digit loop below would turn a negative remainder into a character before '0', so one
    // negative part restarts the whole date here and drops what buf holds.
    if (value < 0) {
      std::string out;
      for (const auto& [v, w] : parts) {
        if (!out.empty() && sep) out += sep;
        char piece[16];
        std::snprintf(piece, sizeof piece, "%0*d", w, v);
        out += piece;
      }
      return out;
    }
    if (n > 0 && sep) buf[n++] = sep;
    int v = value;
    // Fills from the right: 7 in width 2 writes '7', then '0'. Digits beyond the width are lost.
    for (int k = width - 1; k >= 0; --k, v /= 10) buf[n + static_cast<std::size_t>(k)] = static_cast<char>('0' + v % 10);
    n += static_cast<std::size_t>(width);
  }
  return std::string(buf, n);
}

}  // namespace

std::string mmddyy(const CalendarDate& d) { return date_parts({{d.month % 100, 2}, {d.day % 100, 2}, {d.year % 100, 2}}, 0); }

std::string mm_dd_yy(const CalendarDate& d) {
  return date_parts({{d.month % 100, 2}, {d.day % 100, 2}, {d.year % 100, 2}}, '/');
}

std::string system_date_text(const CalendarDate& d) {
  return date_parts({{d.month % 100, 2}, {d.day % 100, 2}, {d.year % 10000, 4}}, '-');
}

}  // namespace qlrpt
