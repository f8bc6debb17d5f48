#include "output/amount_mask.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace qlrpt {

AmountMask AmountMask::parse(std::string_view mask) {
  AmountMask m;
  std::size_t i = 0;
  for (; i < mask.size() && (mask[i] == '#' || mask[i] == ','); ++i) {
    ++m.integer_positions_;
    if (mask[i] == ',') m.thousands_ = true;
  }
  if (i < mask.size() && mask[i] == '.') {
    m.has_point_ = true;
    for (++i; i < mask.size() && mask[i] == '#'; ++i) ++m.decimals_;
  }
  m.trailing_ = std::string(mask.substr(i));
  return m;
}

namespace {

// Decimal digits of a whole number held in a long double; the integer path
// covers every amount a file can hold, printf only the absurd rest.
std::string whole_digits_of(long double scaled) {
  if (scaled < 1e18L) {
    uint64_t n = static_cast<uint64_t>(scaled);
    char buf[24];
    char* p = buf + sizeof buf;
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    return std::string(p, static_cast<std::size_t>(buf + sizeof buf - p));
  }
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.0Lf", scaled);
  return buf;
}

long double power_of_ten(std::size_t n) {
  long double p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

std::string AmountMask::format(double value) const {
  if (!std::isfinite(value)) value = 0;
  // Digits of |value| scaled to the decimals, rounded halves away from zero.
  // The half is the decimal value the double stands for: 2.675 is held as
  // 2.67499999999999982236431605997495353221893310546875 and still prints
  // 2.68, so the scaled value is nudged by far less than any cent.
  long double scaled = std::fabs(static_cast<long double>(value)) * power_of_ten(decimals_);
  scaled = std::round(scaled + scaled * 4e-15L);
  std::string digits = whole_digits_of(scaled);
  if (digits.size() < decimals_ + 1) digits.insert(0, decimals_ + 1 - digits.size(), '0');
  const std::size_t whole_count = digits.size() - decimals_;

  std::string whole;
  whole.reserve(whole_count + whole_count / 3 + 1);
  const bool negative = value < 0 && scaled != 0;
  if (negative) whole += '-';
  for (std::size_t k = 0; k < whole_count; ++k) {
    if (thousands_ && k > 0 && (whole_count - k) % 3 == 0) whole += ',';
    whole += digits[k];
  }

  std::string text;
  text.reserve(width() + 2);
  if (whole.size() > integer_positions_) {
    text += '%';
  } else {
    text.append(integer_positions_ - whole.size(), ' ');
  }
  text += whole;
  if (has_point_) {
    text += '.';
    text.append(digits, whole_count, decimals_);
  }
  text += trailing_;
  return text;
}

std::string format_amount(std::string_view mask, double value) { return AmountMask::parse(mask).format(value); }

}  // namespace qlrpt
