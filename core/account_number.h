// An account number as the host keeps it: 6 bytes, blank-padded, compared
// byte by byte by character code (not as a number), so "1000  " is below
// "400   ". Index entries, chart records, transactions and FIRSTINC all meet
// through this one comparison.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlrpt {

class AccountNumber {
 public:
  static constexpr std::size_t kLength = 6;

  AccountNumber() { bytes_.fill(' '); }
  // The first 6 bytes of text, blank-padded when shorter.
  explicit AccountNumber(std::string_view text) {
    bytes_.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), kLength), bytes_.begin());
  }

  // The six bytes, then a 16-bit record number, as one whole number whose
  // order is theirs: the sort and look-up key of the reports' tables.
  uint64_t key(uint16_t record = 0) const {
    uint64_t k = 0;
    for (unsigned char b : bytes_) k = (k << 8) | b;
    return (k << 16) | record;
  }

  std::string text() const { return std::string(reinterpret_cast<const char*>(bytes_.data()), kLength); }
  // Byte order: unsigned, so bytes above 127 sort after the letters.
  auto operator<=>(const AccountNumber&) const = default;
  bool operator==(const AccountNumber&) const = default;

 private:
  std::array<unsigned char, kLength> bytes_;
};

}  // namespace qlrpt
