// The profit centre files of the gross profit analysis: the index
// "\QLGPA.IDX" (8-byte entries, taken in file order) and the definitions
// "\QLGPA.FIL" (157-byte records).
//
// Index entry, 8 bytes:
//   OFFSET  SIZE  FIELD  MEANING
//        0     6  GPKEY  text, not read
//        6     2  GPREC  signed 16-bit record number in \QLGPA.FIL; 0 none
//
// Profit centre record, 157 bytes:
//        0     6  -           not read (the host keeps the key here)
//        6    30  GPDESC      description, blank-padded
//       36     1  GPTYPE      "H" heading line, "S" totals line, else a centre
//       37    60  SALESACCT   SALESACCT1..10, 6 characters at 37 + 6 x (k - 1)
//       97    60  COSTACCT    COSTACCT1..10, 6 characters at 97 + 6 x (k - 1)
// An account slot of blanks or six NULs is empty.
#pragma once

#include <string>
#include <string_view>

#include "data/fixed_record.h"

namespace qlrpt {

inline constexpr std::string_view kProfitCentreIndexFileName = "QLGPA.IDX";
inline constexpr std::string_view kProfitCentreFileName = "QLGPA.FIL";
inline constexpr std::size_t kProfitCentreIndexRecordLength = KeyedIndexEntry::kLength;
inline constexpr std::size_t kProfitCentreRecordLength = 157;
inline constexpr int kProfitCentreAccountSlots = 10;

// Six blanks or six NULs: the slot names no account.
inline bool is_empty_account_slot(std::string_view slot) {
  return slot == std::string_view("      ") || slot == std::string_view("\0\0\0\0\0\0", 6);
}

class ProfitCentreIndexEntry : public KeyedIndexEntry {
 public:
  using KeyedIndexEntry::KeyedIndexEntry;

  std::string GPKEY() const { return key(); }
  int16_t GPREC() const { return record_number(); }
};

class ProfitCentreRecord : public FixedRecord<kProfitCentreRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string GPDESC() const { return text(6, 30); }
  std::string GPTYPE() const { return text(36, 1); }
  bool is_heading_line() const { return byte(36) == 'H'; }
  bool is_totals_line() const { return byte(36) == 'S'; }
  // k from 1 to 10; any other k reads as six NULs (an empty slot).
  std::string SALESACCT(int k) const { return slot_text(kSalesOffset, k); }
  std::string COSTACCT(int k) const { return slot_text(kCostOffset, k); }
  // GPDESC and the slots read in place, valid while the record is neither
  // changed nor destroyed; a k outside 1 to 10 reads as six NULs here too.
  std::string_view GPDESC_view() const { return view(6, 30); }
  std::string_view SALESACCT_view(int k) const { return slot_view(kSalesOffset, k); }
  std::string_view COSTACCT_view(int k) const { return slot_view(kCostOffset, k); }

  void set_key(std::string_view t) { set_text(0, 6, t); }
  void set_GPDESC(std::string_view t) { set_text(6, 30, t); }
  void set_GPTYPE(std::string_view t) { set_text(36, 1, t); }
  void set_SALESACCT(int k, std::string_view acctno) { set_slot(kSalesOffset, k, acctno); }
  void set_COSTACCT(int k, std::string_view acctno) { set_slot(kCostOffset, k, acctno); }

 private:
  static constexpr std::size_t kSalesOffset = 37;
  static constexpr std::size_t kCostOffset = 97;
  static bool valid(int k) { return k >= 1 && k <= kProfitCentreAccountSlots; }
  static std::size_t at(std::size_t base, int k) { return base + 6 * static_cast<std::size_t>(k - 1); }
  std::string slot_text(std::size_t base, int k) const { return valid(k) ? text(at(base, k), 6) : std::string(6, '\0'); }
  std::string_view slot_view(std::size_t base, int k) const {
    return valid(k) ? view(at(base, k), 6) : std::string_view("\0\0\0\0\0\0", 6);
  }
  void set_slot(std::size_t base, int k, std::string_view t) {
    if (valid(k)) set_text(at(base, k), 6, t);
  }
};

}  // namespace qlrpt
