// The two rounding rules of the reports, named for what they do, and the
// host's centring rule built on the first.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qlrpt {

// Nearest whole number, halves to the even neighbour: columns, integers and
// the parts of exact totals. Inline: every total and column goes through it.
inline double round_half_even(double x) {
  // From 2^52 on every double is whole (and NaN and the infinities stay as
  // they are). Below it, adding 2^52 leaves no bits for a fraction, so the
  // sum is x rounded as the processor rounds, to nearest with halves to
  // even, and taking 2^52 off again is exact: two additions instead of a
  // floor, a comparison and a parity test.
  const double magnitude = std::fabs(x);
  if (!(magnitude < 0x1p52)) return x;
  const double r = std::copysign((magnitude + 0x1p52) - 0x1p52, x);
  // A negative fraction that rounds to zero gives +0; only -0 stays -0.
  return r == 0 && x != 0 ? 0.0 : r;
}
// Nearest whole number, halves away from zero: amount masks.
inline double round_half_away(double x) { return std::round(x); }

// Amounts beyond this (and NaN, infinities) are damaged input: no account of
// a real client comes near it, and 32,767 records of it still sum in 64 bits.
inline constexpr double kLargestSoundAmount = 9.0e13;
// The amount as the reports count it: a damaged amount counts as 0.
inline double sound_amount(double amount) {
  return std::isfinite(amount) && std::fabs(amount) <= kLargestSoundAmount ? amount : 0.0;
}

// Column at which a text of length n starts when centred on width columns:
// (width - n) / 2 with halves to even, so centre_column(80, 25) == 28 and
// centre_column(80, 27) == 26.
int centre_column(int width, std::size_t n);

}  // namespace qlrpt
