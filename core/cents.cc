#include "core/cents.h"

#include "core/rounding.h"

namespace qlrpt {

Cents Cents::split(double amount) {
  amount = sound_amount(amount);
  const double w = round_half_even(amount);
  const double h = round_half_even((amount - w) * 100.0);
  return Cents{static_cast<int64_t>(w), static_cast<int64_t>(h)};
}

Cents Cents::rounded(double amount) {
  return of_hundredths(static_cast<int64_t>(round_half_even(sound_amount(amount) * 100.0)));
}

}  // namespace qlrpt
