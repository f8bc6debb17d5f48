// The host's reading of a two-digit year: below 80 the 2000s, 80 and above
// the 1900s (79 is 2079, 80 is 1980). Every date a report prints, names or
// exports takes its century here.
#pragma once

namespace qlrpt {

// A year's value as a report reads it (an integer, or the value of a
// damaged text).
template <typename Number>
constexpr bool in_2000s(Number two_digit_year) {
  return two_digit_year < 80;
}
constexpr int full_year(int two_digit_year) { return (in_2000s(two_digit_year) ? 2000 : 1900) + two_digit_year; }

}  // namespace qlrpt
