// Exact money: a count of hundredths of a currency unit.
//
// The host's exact totals are pairs, whole units and hundredths added apart:
// an amount a adds w = a rounded to the nearest whole number (halves to even)
// and h = (a - w) x 100 rounded the same way. A Cents keeps the pair as it
// was added, because the reports print the pair's value as the host computes
// it (whole + hundredths / 100, one double each) and the journal summary
// reads the whole units alone; cents() is the exact count either way.
//
//   Cents total;
//   total.add(12.34);                       // whole 12, hundredths 34
//   total.add(Cents::of_hundredths(-50));
//   total.cents() == 1184
//
// Amounts that are kept as one count of cents (statements, gross profit, tax
// summary) hold it in the hundredths, so their value is cents / 100.
//
// The host holds each part in 32 bits; 64 bits here keep a large client's
// totals from wrapping.
#pragma once

#include <compare>
#include <cstdint>

#include "core/rounding.h"

namespace qlrpt {

class Cents {
 public:
  constexpr Cents() = default;
  static constexpr Cents of_hundredths(int64_t n) { return Cents{0, n}; }
  // The host's split of an amount into whole units and hundredths; a damaged
  // amount (not finite, or beyond any real client) counts as zero. Inline,
  // as both below: every listed amount and chart balance goes through them.
  static Cents split(double amount) {
    amount = sound_amount(amount);
    const double w = round_half_even(amount);
    const double h = round_half_even((amount - w) * 100.0);
    return Cents{static_cast<int64_t>(w), static_cast<int64_t>(h)};
  }
  // The amount x 100 rounded to the nearest cent (ties to even) in one step;
  // a damaged amount counts as zero.
  static Cents rounded(double amount) {
    return of_hundredths(static_cast<int64_t>(round_half_even(sound_amount(amount) * 100.0)));
  }

  void add(double amount) { add(split(amount)); }
  void subtract(double amount) { subtract(split(amount)); }
  void add(const Cents& other) {
    whole_ += other.whole_;
    hundredths_ += other.hundredths_;
  }
  void subtract(const Cents& other) {
    whole_ -= other.whole_;
    hundredths_ -= other.hundredths_;
  }
  void clear() { whole_ = hundredths_ = 0; }

  Cents& operator+=(const Cents& other) { return add(other), *this; }
  Cents& operator-=(const Cents& other) { return subtract(other), *this; }
  friend Cents operator+(Cents a, const Cents& b) { return a += b; }
  friend Cents operator-(Cents a, const Cents& b) { return a -= b; }
  Cents operator-() const { return Cents{-whole_, -hundredths_}; }
  // Equal amounts are equal however their parts were added.
  friend bool operator==(const Cents& a, const Cents& b) { return a.cents() == b.cents(); }
  friend auto operator<=>(const Cents& a, const Cents& b) { return a.cents() <=> b.cents(); }

  int64_t cents() const { return whole_ * 100 + hundredths_; }
  // The whole units and the hundredths as they were added.
  int64_t whole() const { return whole_; }
  int64_t hundredths() const { return hundredths_; }
  double value() const { return static_cast<double>(whole_) + static_cast<double>(hundredths_) / 100.0; }

 private:
  constexpr Cents(int64_t whole, int64_t hundredths) : whole_(whole), hundredths_(hundredths) {}

  int64_t whole_ = 0;
  int64_t hundredths_ = 0;
};

}  // namespace qlrpt
