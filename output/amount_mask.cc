#include "output/amount_mask.h"

#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstring>
#include <algorithm>
#include <string>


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
  m.cents_only_ = m.has_point_ && m.decimals_ == 2 && m.trailing_.size() <= sizeof m.tail_ &&
                  m.integer_positions_ + 3 + sizeof m.tail_ + 40 <= sizeof(Text::buffer);
  if (m.cents_only_) m.trailing_.copy(m.tail_ + sizeof m.tail_ - m.trailing_.size(), m.trailing_.size());
  return m;
}

namespace {

// "00" "01" ... "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits left in front of the first group, laid before p: one (0 for a
// value below 1), two, or three (below 1,000).
[[gnu::always_inline]] inline char* put_lead(char* p, uint32_t lead) {
  if (lead >= 100) {
    p -= 3;
    *p = static_cast<char>('0' + lead / 100);
    std::memcpy(p + 1, kDigitPairs + 2 * (lead % 100), 2);
  } else if (lead >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * lead, 2);
  } else {
    *--p = static_cast<char>('0' + lead);
  }
  return p;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The digits of |value| at `decimals` places, rounded halves away from zero,
// as one whole number's digits (no point). The half is judged on the
// decimal the double stands for, its shortest round-trip text: 2.675 is
// held as 2.67499999999999982... yet stands for 2.675 and prints 2.68,
// while 1e12 + 0.001 stands for 1000000000000.001 and prints .00.
std::string scaled_digits(double value, std::size_t decimals) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);

  std::string digits(whole == "0" ? std::string_view() : whole);
  for (std::size_t k = 0; k < decimals; ++k) digits += k < fraction.size() ? fraction[k] : '0';
  if (decimals < fraction.size() && fraction[decimals] >= '5') {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[k - 1];
  }
  const std::size_t lead = digits.find_first_not_of('0');
  return lead == std::string::npos ? "0" : digits.substr(lead);
}

// scaled (not negative) rounded to a whole number, halves away from zero,
// when it is clear of a half: it then rounds as its decimal does, since the
// two differ by less than 2^-52 of it. False for a value near a half, or too
// large for whole-number doubles, which goes through its decimal text. Below
// 2^53 the conversion to an integer is the floor of a value not negative:
// one instruction, where std::floor is a call on the baseline x86-64 target.
[[gnu::always_inline]] inline bool round_clear_of_half(double scaled, uint64_t& n) {
  if (!(scaled < 0x1p53)) return false;
  const uint64_t whole = static_cast<uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  if (!(std::fabs(fraction - 0.5) > scaled * 1e-15 + 1e-300)) return false;
  n = fraction > 0.5 ? whole + 1 : whole;
  return true;
}

// The figure's digits from p to end, the point's place at point: the sign
// before them, then blanks to the mask's integer positions, or "%" when the
// figure needs more. The text from there to end.
[[gnu::always_inline]] inline std::string_view lead_in(char* p, const char* point, bool negative, std::size_t positions,
                                                       const char* end) {
  if (negative) *--p = '-';
  const std::size_t whole = static_cast<std::size_t>(point - p);
  if (whole > positions) {
    *--p = '%';
  } else {
    const std::size_t pad = positions - whole;
    // The room checked before any digit leaves 16 bytes before the text:
    // the common short pad is one store of 16 blanks.
    if (pad <= 16)
      std::memset(p - 16, ' ', 16);
    else
      std::memset(p - pad, ' ', pad);
    p -= pad;
  }
  return std::string_view(p, static_cast<std::size_t>(end - p));
}

}  // namespace

// Inline in each caller here: the common case of every amount printed.
[[gnu::always_inline]] inline std::string_view AmountMask::format_scaled(Text& out, uint64_t n, bool negative) const {
  char* const end = out.buffer + sizeof out.buffer;
  if (trailing_.size() + integer_positions_ + decimals_ + 40 > sizeof out.buffer) return format_spilled(out, n, negative);
  char* p = end - trailing_.size();
  if (!trailing_.empty()) std::memcpy(p, trailing_.data(), trailing_.size());
  // Two digits at a time from a table, a group of three with its comma.
  const auto pair = [&p](uint64_t two) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * two, 2);
  };
  std::size_t k = decimals_;
  for (; k >= 2; k -= 2) {
    pair(n % 100);
    n /= 100;
  }
  if (k == 1) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  if (has_point_) *--p = '.';
  char* const point = p;
  if (thousands_) {
    for (; n >= 1000; n /= 1000) {
      pair(n % 100);
      *--p = static_cast<char>('0' + n / 100 % 10);
      *--p = ',';
    }
  } else {
    for (; n >= 100; n /= 100) pair(n % 100);
  }
  p = put_lead(p, static_cast<uint32_t>(n));  // below 1,000, or 100 without commas
  return lead_in(p, point, negative, integer_positions_, end);
}

// format_scaled of a mask of two decimals and a short tail, with what it
// asks of the mask known: the tail in one move of 8 bytes (those before it
// are written over or lie before the text), the figure's groups of three
// from one division each.
[[gnu::always_inline]] inline std::string_view AmountMask::format_cents(Text& out, uint64_t n, bool negative) const {
  char* const end = out.buffer + sizeof out.buffer;
  std::memcpy(end - sizeof tail_, tail_, sizeof tail_);
  char* p = end - trailing_.size() - 3;
  std::memcpy(p + 1, kDigitPairs + 2 * (n % 100), 2);
  *p = '.';
  n /= 100;
  char* const point = p;
  if (thousands_) {
    for (; n >= 1000; p -= 4) {
      const uint64_t rest = n / 1000;
      const auto group = static_cast<uint32_t>(n - rest * 1000);
      p[-4] = ',';
      p[-3] = static_cast<char>('0' + group / 100);
      std::memcpy(p - 2, kDigitPairs + 2 * (group % 100), 2);
      n = rest;
    }
  } else {
    for (; n >= 100; p -= 2) {
      const uint64_t rest = n / 100;
      std::memcpy(p - 2, kDigitPairs + 2 * (n - rest * 100), 2);
      n = rest;
    }
  }
  p = put_lead(p, static_cast<uint32_t>(n));  // below 1,000, or 100 without commas
  return lead_in(p, point, negative, integer_positions_, end);
}

[[gnu::noinline]] std::string_view AmountMask::format_spilled(Text& out, uint64_t n, bool negative) const {
  out.spill = format_digits(std::to_string(n), negative);
  return out.spill;
}

std::string AmountMask::format(double value) const {
  Text out;
  return std::string(format_into(out, value));
}

std::string_view AmountMask::format_into(Text& out, double value) const {
  if (!std::isfinite(value)) value = 0;
  // Most amounts are nowhere near a half: the scaled double then rounds as
  // its decimal does, since the two differ by less than 2^-52 of the scaled
  // value. Only a value near a half, or too large for whole-number doubles,
  // goes through its decimal text.
  uint64_t n = 0;
  if (cents_only_) {
    if (round_clear_of_half(std::fabs(value) * 100.0, n)) return format_cents(out, n, value < 0 && n != 0);
  } else if (decimals_ <= 15) {
    if (round_clear_of_half(std::fabs(value) * kPowersOfTen[decimals_], n)) return format_scaled(out, n, value < 0 && n != 0);
  }
  return format_near_half(out, value);
}

[[gnu::noinline]] std::string_view AmountMask::format_near_half(Text& out, double value) const {
  const std::string digits = scaled_digits(value, decimals_);
  const bool negative = value < 0 && digits != "0";
  // Up to 19 digits fit a 64-bit whole number: the common, fast path.
  if (digits.size() <= 19) return format_scaled(out, std::stoull(digits), negative);
  out.spill = format_digits(digits, negative);
  return out.spill;
}

int64_t AmountMask::hundredths(double value) const {
  if (!std::isfinite(value)) value = 0;
  uint64_t n = 0;
  bool near_half = true;
  if (decimals_ <= 15) near_half = !round_clear_of_half(std::fabs(value) * kPowersOfTen[decimals_], n);
  if (near_half) {
    const std::string digits = scaled_digits(value, decimals_);
    // Past 18 digits no int64 holds the figure; such a page prints "%" anyway.
    n = digits.size() <= 18 ? std::stoull(digits) : static_cast<uint64_t>(INT64_MAX);
  }
  int64_t cents = static_cast<int64_t>(std::min<uint64_t>(n, static_cast<uint64_t>(INT64_MAX)));
  if (decimals_ < 2) {
    for (std::size_t k = decimals_; k < 2; ++k) cents = cents > INT64_MAX / 10 ? INT64_MAX : cents * 10;
  } else {
    for (std::size_t k = 2; k < decimals_; ++k) cents /= 10;
  }
  return value < 0 ? -cents : cents;
}

// The common case: the scaled value fits a 64-bit whole number, and the
// whole text, blanks and trailing part included, is built right to left in
// one buffer.
std::string AmountMask::format_hundredths(const Cents& amount) const {
  Text out;
  return std::string(format_hundredths_into(out, amount));
}

std::string_view AmountMask::format_hundredths_into(Text& out, const Cents& amount) const {
  const int64_t cents = amount.cents();
  if (decimals_ != 2) return format_into(out, static_cast<double>(cents) / 100);
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  return cents_only_ ? format_cents(out, magnitude, cents < 0) : format_scaled(out, magnitude, cents < 0);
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
