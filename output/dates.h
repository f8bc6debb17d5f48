// Date pieces of the page headings: the short MM/DD/YY form, month names and
// the long "Month DD, YYYY" form with the host's century rule.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

// "January" .. "December" for 1..12; empty for any other number.
std::string_view month_name(int month);

// "20" for a two-digit year below 80, else "19".
std::string_view century(int two_digit_year);

// The first two characters, "/", the next two, "/" and the year: the two
// characters after the day (MM/DD/YY), or with kKeepTail everything after
// the day, as the headings that print a report date typed longer keep it.
enum class YearPart { kTwoDigits, kKeepTail };
std::string slashed_date(std::string_view date, YearPart year = YearPart::kTwoDigits);
// The same of a date of six bytes, as every record and the run state hold
// one (both year parts then take its last two bytes), in place: reports
// write one on nearly every line.
struct SlashedSix {
  char bytes[8];
  std::string_view view() const { return {bytes, sizeof bytes}; }
};
inline SlashedSix slashed_six(std::string_view date) {
  return {{date[0], date[1], '/', date[2], date[3], '/', date[4], date[5]}};
}

// MMDDYY as MM/DD/YY; a text that already holds "/" or "-" is returned as it is.
std::string short_date(std::string_view date);

// "Month DD, YYYY" from MMDDYY: the month name of the first two digits, the
// day's two characters as stored, and the century before the year.
std::string long_date(std::string_view mmddyy);

// "FOR THE PERIOD ENDING " + long date, in the letter case given.
std::string period_ending_phrase(std::string_view mmddyy);

// Today as six digits MMDDYY.
struct CalendarDate;
std::string mmddyy(const CalendarDate& d);
// Today as MM/DD/YY.
std::string mm_dd_yy(const CalendarDate& d);
// The system date text: MM-DD-YYYY, with dashes and a four-digit year.
std::string system_date_text(const CalendarDate& d);

}  // namespace qlrpt
