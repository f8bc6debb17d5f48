/*
 * Splits each amount into whole units and hundredths and accumulates the two integers separately.
 */
#include "output/exact_total.h"

#include <cmath>

#include "core/rounding.h"

namespace qlrpt {

ExactTotal::Parts ExactTotal::split(double amount) {
  amount = sound_amount(amount);
  const double w = round_half_even(amount);
  // The hundredths are signed, from -50 to 50: 2.75 splits into 3 and -25.
  const double h = round_half_even((amount - w) * 100.0);
  return {static_cast<int64_t>(w), static_cast<int64_t>(h)};
}

void ExactTotal::add(double amount) {
  const Parts p = split(amount);
  whole_ += p.whole;
  hundredths_ += p.hundredths;
}

void ExactTotal::subtract(double amount) {
  const Parts p = split(amount);
  whole_ -= p.whole;
  hundredths_ -= p.hundredths;
}

}  // namespace qlrpt
