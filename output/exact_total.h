// A money total kept exactly as whole units and hundredths. An amount a adds
// w = a rounded to the nearest whole number (halves to even) and
// h = (a - w) x 100 rounded the same way; the value is whole + hundredths/100.
// Every report keeps its totals this way, so they agree to the cent.
//
// The host holds each part in 32 bits; 64 bits here keep a large client's
// totals from wrapping.
#pragma once

#include <cstdint>

namespace qlrpt {

class ExactTotal {
 public:
  struct Parts {
    int64_t whole;
    int64_t hundredths;
  };
  static Parts split(double amount);

  void add(double amount);
  void subtract(double amount);
  void add(const ExactTotal& other) {
    whole_ += other.whole_;
    hundredths_ += other.hundredths_;
  }
  void clear() { whole_ = hundredths_ = 0; }

  int64_t whole() const { return whole_; }
  int64_t hundredths() const { return hundredths_; }
  double value() const { return static_cast<double>(whole_) + static_cast<double>(hundredths_) / 100.0; }

 private:
  int64_t whole_ = 0;
  int64_t hundredths_ = 0;
};

}  // namespace qlrpt
