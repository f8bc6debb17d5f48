// The statement layout: the line file "\QLCIP." (146-byte records, one per
// printed line), its index "\CIP.NDX" (8-byte entries in print order), and
// the statement configuration "QLCONFIG.F" + set number (35-byte records,
// in the process's current directory, not the client directory).
//
// Index entry, 8 bytes:
//   OFFSET  SIZE  FIELD  MEANING
//        0     6  -      line key, not read
//        6     2  -      signed 16-bit record number in \QLCIP.
//
// Statement line record, 146 bytes:
//        0     6  -         not read
//        6    30  DESC      line text, blank-padded; "***DELETED***" deleted
//       36    20  LINECODE  line code, one character per position
//       56     5  DESCX     characters 31 to 35 of the line text
//       61    15  CUR15     packed AMT1, AMT2, AMT3 at 61, 66, 71
//       76    70  BAL70     packed slots 1 to 14 at 76 + 5 x (k - 1)
//
// Configuration record 1, 35 bytes:
//        4     2  PITCH    print pitch, decimal digits
//       21     1  CURRSYM  currency symbol character
// Records 2 to 8: one text line of 35 characters each.
#pragma once

#include <string>
#include <string_view>

#include "data/fixed_record.h"
#include "core/host_text.h"

namespace qlrpt {

inline constexpr std::string_view kStatementLayoutFileName = "QLCIP.";
inline constexpr std::string_view kStatementIndexFileName = "CIP.NDX";
inline constexpr std::size_t kStatementLineRecordLength = 146;
inline constexpr std::size_t kStatementConfigRecordLength = 35;
inline constexpr int kStatementBalanceSlots = 14;
inline constexpr int kStatementConfigLines = 7;  // records 2 to 8

using StatementIndexEntry = KeyedIndexEntry;

// "QLCONFIG.F" + set and "DEFAULT.I" + set, the set number in decimal.
inline std::string statement_config_file_name(int set) { return "QLCONFIG.F" + number_digits(set); }
inline std::string last_client_file_name(int set) { return "DEFAULT.I" + number_digits(set); }

class StatementLineRecord : public FixedRecord<kStatementLineRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string DESC() const { return text(6, 30); }
  std::string LINECODE() const { return text(36, 20); }
  std::string DESCX() const { return text(56, 5); }
  // k = 1, 2, 3; any other k reads as zero.
  PackedAmount AMT(int k) const { return k >= 1 && k <= 3 ? read_packed(bytes_, amt_at(k)) : PackedAmount{}; }
  // k = 1 to 14; any other k reads as zero.
  PackedAmount BAL(int k) const { return valid_bal(k) ? read_packed(bytes_, bal_at(k)) : PackedAmount{}; }

  void set_key(std::string_view t) { set_text(0, 6, t); }
  void set_DESC(std::string_view t) { set_text(6, 30, t); }
  void set_LINECODE(std::string_view t) { set_text(36, 20, t); }
  void set_DESCX(std::string_view t) { set_text(56, 5, t); }
  void set_AMT(int k, double amount) {
    if (k >= 1 && k <= 3) write_packed_amount(bytes_, amt_at(k), amount);
  }
  void set_BAL(int k, double amount) {
    if (valid_bal(k)) write_packed_amount(bytes_, bal_at(k), amount);
  }

 private:
  static bool valid_bal(int k) { return k >= 1 && k <= kStatementBalanceSlots; }
  static std::size_t amt_at(int k) { return 61 + kPackedAmountSize * static_cast<std::size_t>(k - 1); }
  static std::size_t bal_at(int k) { return 76 + kPackedAmountSize * static_cast<std::size_t>(k - 1); }
};

class StatementConfigRecord : public FixedRecord<kStatementConfigRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string PITCH() const { return text(4, 2); }
  std::string CURRSYM() const { return text(21, 1); }
  // Records 2 to 8 as text lines.
  std::string LINE() const { return text(0, kStatementConfigRecordLength); }

  void set_PITCH(std::string_view t) { set_text(4, 2, t); }
  void set_CURRSYM(std::string_view t) { set_text(21, 1, t); }
  void set_LINE(std::string_view t) { set_text(0, kStatementConfigRecordLength, t); }
};

}  // namespace qlrpt
