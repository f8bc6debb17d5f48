#include "output/amount_mask.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/rounding.h"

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

// Decimal digits of a whole number held in a long double, for values beyond
// any amount a file holds.
std::string whole_digits_of(long double scaled) {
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
  const double magnitude = std::fabs(value) * static_cast<double>(power_of_ten(decimals_));
  if (magnitude < 1e15 && decimals_ <= 15) return format_scaled(round_half_away(magnitude + magnitude * 4e-15), value < 0);
  long double scaled = std::fabs(static_cast<long double>(value)) * power_of_ten(decimals_);
  scaled = std::round(scaled + scaled * 4e-15L);
  return format_digits(whole_digits_of(scaled), value < 0 && scaled != 0);
}

// The common case: the scaled value fits a 64-bit whole number, and the
// whole text, blanks and trailing part included, is built right to left in
// one buffer.
std::string AmountMask::format_scaled(double scaled, bool negative_value) const {
  uint64_t n = static_cast<uint64_t>(scaled);
  const bool negative = negative_value && n != 0;
  char buf[128];
  char* const end = buf + sizeof buf;
  if (trailing_.size() + integer_positions_ + decimals_ + 40 > sizeof buf) return format_digits(std::to_string(n), negative);
  char* p = end - trailing_.size();
  std::memcpy(p, trailing_.data(), trailing_.size());
  for (std::size_t k = 0; k < decimals_; ++k) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  if (has_point_) *--p = '.';
  char* const point = p;
  int group = 0;
  do {
    if (thousands_ && group == 3) {
      *--p = ',';
      group = 0;
    }
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
    ++group;
  } while (n != 0);
  if (negative) *--p = '-';
  const std::size_t whole = static_cast<std::size_t>(point - p);
  if (whole > integer_positions_) {
    *--p = '%';
  } else {
    const std::size_t pad = integer_positions_ - whole;
    p -= pad;
    std::memset(p, ' ', pad);
  }
  return std::string(p, static_cast<std::size_t>(end - p));
}

std::string AmountMask::format_digits(std::string digits, bool negative) const {
  if (digits.size() < decimals_ + 1) digits.insert(0, decimals_ + 1 - digits.size(), '0');
  const std::size_t whole_count = digits.size() - decimals_;
  std::string whole;
  if (negative) whole += '-';
  for (std::size_t k = 0; k < whole_count; ++k) {
    if (thousands_ && k > 0 && (whole_count - k) % 3 == 0) whole += ',';
    whole += digits[k];
  }
  std::string text = whole.size() > integer_positions_ ? "%" + whole : std::string(integer_positions_ - whole.size(), ' ') + whole;
  if (has_point_) text += "." + digits.substr(whole_count);
  return text + trailing_;
}


}  // namespace qlrpt
