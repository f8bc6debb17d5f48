/*
 * Rounds halves away from zero, and finds the column that centres a text.
 */
#include "output/rounding.h"

#include <cmath>

namespace qlrpt {

double round_half_away(double x) { return std::round(x); }

// Width 80 and 5 characters give 37.5, so column 38. A text wider than the page can give a
// negative column, which tab() treats as column 1.
int centre_column(int width, std::size_t n) {
  return static_cast<int>(round_half_even((width - static_cast<double>(n)) / 2.0));
}

}  // namespace qlrpt
