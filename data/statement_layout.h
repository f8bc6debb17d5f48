// The statement layout: the line file "\QLCIP." (146-byte records, one per
// printed line) and its index "\CIP.NDX" (8-byte entries in print order).
// The host writes both; the statement run only reads them.
//
// Index entry, 8 bytes:
//   OFFSET  SIZE  FIELD  MEANING
//        0     6  -      line key, not read
//        6     2  -      signed 16-bit record number in \QLCIP.
//
// Statement line record, 146 bytes:
//        0     6  -         not read
//        6    30  DESC      line text, blank-padded; "***DELETED***" deleted
//       36    20  LINECODE  line code, one character per position (from 1)
//       56     5  DESCX     characters 31 to 35 of the line text; bytes below
//                           32 read as blanks
//       61    15  CUR15     packed AMT1, AMT2, AMT3 at 61, 66, 71
//       76    70  BAL70     packed slots 1 to 14 at 76 + 5 x (k - 1); slots 1
//                           and 12 are printed, 14 is never read
//
// The index has length / 8 entries (rounded, as every record count).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/cents.h"
#include "data/fixed_record.h"

namespace qlrpt {

inline constexpr std::string_view kStatementLayoutFileName = "QLCIP.";
inline constexpr std::string_view kStatementIndexFileName = "CIP.NDX";
inline constexpr std::size_t kStatementLineRecordLength = 146;
inline constexpr std::size_t kStatementIndexRecordLength = KeyedIndexEntry::kLength;
inline constexpr int kStatementBalanceSlots = 14;
inline constexpr std::size_t kStatementTextLength = 35;  // DESC + DESCX
inline constexpr std::size_t kStatementCodeLength = 20;

using StatementIndexEntry = KeyedIndexEntry;

class StatementLineRecord : public FixedRecord<kStatementLineRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string DESC() const { return text(6, 30); }
  std::string LINECODE() const { return text(36, kStatementCodeLength); }
  std::string DESCX() const { return text(56, 5); }
  // k = 1, 2, 3; any other k reads as zero.
  PackedAmount AMT(int k) const { return k >= 1 && k <= 3 ? read_packed(bytes_, amt_at(k)) : PackedAmount{}; }
  // k = 1 to 14; any other k reads as zero.
  PackedAmount BAL(int k) const { return valid_bal(k) ? read_packed(bytes_, bal_at(k)) : PackedAmount{}; }

  // DESC followed by DESCX with every byte below 32 of DESCX as a blank:
  // always 35 characters.
  std::string line_text() const;
  // The same into t, reusing its room (one line after another).
  void line_text_into(std::string& t) const;
  // DESC without trailing blanks reads "***DELETED***".
  bool is_deleted() const;
  // Position p (from 1) of LINECODE; NUL outside 1 to 20.
  std::string_view code_view() const { return std::string_view(bytes_).substr(36, kStatementCodeLength); }
  char code(int p) const { return p >= 1 && p <= 20 ? byte(36 + static_cast<std::size_t>(p - 1)) : '\0'; }

  // The amounts as the statement prints them, exact in hundredths.
  // PERIODAMT = AMT1 + AMT2; YTDAMT adds AMT3 and slot 1 of BAL70, except in
  // fiscal period 1, where it is PERIODAMT; LASTYEARAMT = slot 12.
  Cents PERIODAMT() const { return cents_at(amt_at(1)) + cents_at(amt_at(2)); }
  Cents YTDAMT(int fiscal_period) const { return YTDAMT(fiscal_period, PERIODAMT()); }
  // The same, given PERIODAMT already read.
  Cents YTDAMT(int fiscal_period, const Cents& period_amount) const {
    return fiscal_period == 1 ? period_amount : period_amount + cents_at(amt_at(3)) + cents_at(bal_at(1));
  }
  Cents LASTYEARAMT() const { return cents_at(bal_at(12)); }

  void set_key(std::string_view t) { set_text(0, 6, t); }
  void set_DESC(std::string_view t) { set_text(6, 30, t); }
  void set_LINECODE(std::string_view t) { set_text(36, kStatementCodeLength, t); }
  void set_DESCX(std::string_view t) { set_text(56, 5, t); }
  void set_AMT(int k, double amount) {
    if (k >= 1 && k <= 3) write_packed_amount(bytes_, amt_at(k), amount);
  }
  void set_BAL(int k, double amount) {
    if (valid_bal(k)) write_packed_amount(bytes_, bal_at(k), amount);
  }

 private:
  // The packed amount at offset in hundredths, read in place: a statement
  // reads five for every line, and the record always holds its whole length.
  Cents cents_at(std::size_t offset) const {
    const auto u = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes_[offset + i])); };
    const auto whole = static_cast<int32_t>(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
    return Cents::of_hundredths(PackedAmount{whole, static_cast<uint8_t>(u(4))}.cents());
  }
  static bool valid_bal(int k) { return k >= 1 && k <= kStatementBalanceSlots; }
  static std::size_t amt_at(int k) { return 61 + kPackedAmountSize * static_cast<std::size_t>(k - 1); }
  static std::size_t bal_at(int k) { return 76 + kPackedAmountSize * static_cast<std::size_t>(k - 1); }
};

}  // namespace qlrpt
