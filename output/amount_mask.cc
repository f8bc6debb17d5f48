#include "output/amount_mask.h"

#include <cmath>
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

std::string AmountMask::format(double value) const {
  if (!std::isfinite(value)) value = 0;
  // Digits of |value| scaled to the decimals, rounded halves away from zero.
  const long double scaled = std::round(std::fabs(static_cast<long double>(value)) * std::pow(10.0L, decimals_));
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.0Lf", scaled);
  std::string digits = buf;
  if (digits.size() < decimals_ + 1) digits.insert(0, decimals_ + 1 - digits.size(), '0');
  const std::string whole_digits = digits.substr(0, digits.size() - decimals_);
  const std::string fraction = digits.substr(digits.size() - decimals_);

  std::string whole;
  for (std::size_t k = 0; k < whole_digits.size(); ++k) {
    if (thousands_ && k > 0 && (whole_digits.size() - k) % 3 == 0) whole += ',';
    whole += whole_digits[k];
  }
  const bool negative = value < 0 && scaled != 0;
  if (negative) whole.insert(0, 1, '-');

  std::string text;
  if (whole.size() > integer_positions_) {
    text = "%" + whole;
  } else {
    text = std::string(integer_positions_ - whole.size(), ' ') + whole;
  }
  if (has_point_) text += "." + fraction;
  return text + trailing_;
}

std::string format_amount(std::string_view mask, double value) { return AmountMask::parse(mask).format(value); }

}  // namespace qlrpt
