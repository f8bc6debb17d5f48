#include "output/rounding.h"

#include <cmath>

namespace qlrpt {

double round_half_even(double x) {
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

double round_half_away(double x) { return std::round(x); }

int centre_column(int width, std::size_t n) {
  return static_cast<int>(round_half_even((width - static_cast<double>(n)) / 2.0));
}

}  // namespace qlrpt
