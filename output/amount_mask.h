// Amount masks: a row of "#" digit positions, an optional "," asking for
// thousands separators, "." and the decimal positions, and blanks after the
// digits that are written as they stand.
//
//   const AmountMask mask = AmountMask::parse("#,###,###.##");
//   mask.format(1234.5) == "    1,234.50"
//
// Values round to the mask's decimals with halves away from zero; a value
// below 1 shows a single 0 before the point; a "-" stands directly before the
// first digit. When digits, commas and sign need more positions than the mask
// has, the text is not cut: it grows and starts with "%".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/cents.h"

namespace qlrpt {

class AmountMask {
 public:
  static AmountMask parse(std::string_view mask);

  std::string format(double value) const;
  // Where format_into builds a text: nearly every amount fits the buffer;
  // only a mask or an amount too wide for it spills into the string.
  struct Text {
    char buffer[128];
    std::string spill;
  };
  // The bytes of format(value), built in out without a string of their own:
  // a report writes many amounts and each would otherwise be allocated and
  // copied once more. The view points into out.
  std::string_view format_into(Text& out, double value) const;
  // An exact amount in hundredths, without a trip through a double: sums of
  // many packed amounts stay exact to the cent at any size.
  std::string format_hundredths(const Cents& amount) const;
  // The bytes of format_hundredths(cents), built in out as format_into
  // builds them.
  std::string_view format_hundredths_into(Text& out, const Cents& amount) const;
  // The figure format(value) prints, in hundredths: rounded to the mask's
  // decimals as format rounds it, negative where it prints a "-". An export
  // takes its amounts from here, so the data and the page agree.
  int64_t hundredths(double value) const;
  std::size_t width() const { return integer_positions_ + (has_point_ ? 1 + decimals_ : 0) + trailing_.size(); }

 private:
  std::string_view format_scaled(Text& out, uint64_t scaled, bool negative) const;
  // Out of the way of the common case: a value near a half or beyond whole
  // doubles, and a mask too wide for the buffer.
  std::string_view format_near_half(Text& out, double value) const;
  std::string_view format_spilled(Text& out, uint64_t scaled, bool negative) const;
  std::string format_digits(std::string digits, bool negative) const;

  // Two decimals and at most 8 bytes after them, within the buffer: nearly
  // every mask, formatted by format_cents. The bytes after the digits stand
  // at the end of tail_.
  bool cents_only_ = false;
  char tail_[8] = {};
  std::string_view format_cents(Text& out, uint64_t cents, bool negative) const;
  std::size_t integer_positions_ = 0;  // "#" and "," before the point
  std::size_t decimals_ = 0;
  bool has_point_ = false;
  bool thousands_ = false;
  std::string trailing_;  // what follows the last digit position
};

// Two masks of one width, with grouping commas and plain: an amount too
// large for the commas' room takes the plain mask. Each report says where
// its plain mask starts.
struct MaskPair {
  AmountMask grouped;
  AmountMask plain;

  static MaskPair parse(std::string_view grouped, std::string_view plain) {
    return {AmountMask::parse(grouped), AmountMask::parse(plain)};
  }
  const AmountMask& pick(bool wide) const { return wide ? plain : grouped; }
  // The plain mask once |value| reaches from.
  const AmountMask& by_size(double value, double from) const { return pick(value >= from || value <= -from); }
};

}  // namespace qlrpt
