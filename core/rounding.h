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
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // An exact half has a fraction, so |f| < 2^52 and the whole number fits
  // 64 bits: its parity is read there, which costs far less than fmod (amounts
  // of whole units and a half are common, and every total splits them).
  return static_cast<int64_t>(f) % 2 == 0 ? f : f + 1;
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
