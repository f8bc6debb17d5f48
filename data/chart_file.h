// The chart of accounts: the chart file "\GLCOA." (one 213-byte record per
// account) and its index "\COA.NDX" (8-byte entries giving the order in which
// reports present the accounts and each account's chart record number).
// Amounts are packed (data/byte_order.h); debits positive, credits negative.
//
// Chart record, 213 bytes:
//   OFFSET  SIZE  FIELD      MEANING
//        0     6  ACCTNO     account number, blank-padded
//        6    30  ACCTDESC   description; "***DELETED***" marks a deleted account
//       36    27  ACCTCODE   code area, 1-based positions:
//                              1      "H" heading, "R" posting account
//                              12     "R" makes any record a posting account
//                              13     YTDFLAG, "Y" selects year-to-date detail
//                              20-27  TAXCODE, income tax summary line code
//       63    15  CURPOST    CURPOST1..3 at 63, 68, 73: current-period postings
//       78    70  BALFWD     BALFWD1..14 at 78 + 5 x (k - 1); BALFWDk is the
//                            balance at the start of the period k - 1 periods
//                            before the current one
//      148    65  -          not read
//
// Index entry, 8 bytes:
//        0     6  ACCTNO     account number
//        6     2  COAREC     signed 16-bit chart record number, from 1;
//                            zero or negative: no chart record
//
// The index has length / 8 entries (rounded, as every record count). Account
// numbers compare as text, byte by byte on unsigned codes: std::string's
// comparison, so "1000  " < "400   " < "5000  ".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/cents.h"
#include "core/file_table.h"
#include "data/fixed_record.h"

namespace qlrpt {

inline constexpr std::string_view kChartFileName = "GLCOA.";
inline constexpr std::string_view kChartIndexFileName = "COA.NDX";
inline constexpr std::size_t kChartRecordLength = 213;
inline constexpr std::size_t kChartIndexRecordLength = KeyedIndexEntry::kLength;
// COAREC is 16-bit, so no sound index holds more entries; a longer (damaged)
// index is read this far and no further.
inline constexpr RecordNumber kMaxChartIndexEntries = 32767;
inline constexpr int kCurPostCount = 3;
inline constexpr int kBalFwdCount = 14;
// Where the packed amounts CURPOST1 and BALFWD1 start; each next one 5 bytes on.
inline constexpr std::size_t kCurPostOffset = 63;
inline constexpr std::size_t kBalFwdOffset = 78;
// The kth packed amount from base.
inline constexpr std::size_t chart_slot(std::size_t base, int k) { return base + kPackedAmountSize * static_cast<std::size_t>(k - 1); }
inline constexpr std::string_view kDeletedDescription = "***DELETED***";

class ChartRecord : public FixedRecord<kChartRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string ACCTNO() const { return text(0, 6); }
  std::string ACCTDESC() const { return text(6, 30); }
  std::string ACCTCODE() const { return text(36, 27); }
  // ACCTNO, ACCTDESC and TAXCODE read in place; valid while the record is
  // neither changed nor destroyed.
  std::string_view ACCTNO_view() const { return view(0, 6); }
  std::string_view ACCTDESC_view() const { return view(6, 30); }
  std::string_view TAXCODE_view() const { return view(55, 8); }
  // k from 1 to 3 and 1 to 14; any other k reads as 0. Inline: reports read
  // them of every account.
  double CURPOST(int k) const {
    return k >= 1 && k <= kCurPostCount ? read_packed_amount(bytes_, chart_slot(kCurPostOffset, k)) : 0;
  }
  double BALFWD(int k) const {
    return k >= 1 && k <= kBalFwdCount ? read_packed_amount(bytes_, chart_slot(kBalFwdOffset, k)) : 0;
  }
  // The same amounts as exact cents, what Cents::rounded makes of them:
  // read without the trip through a double, a packed amount being a whole
  // number of cents.
  Cents CURPOST_cents(int k) const {
    return k >= 1 && k <= kCurPostCount ? Cents::of_hundredths(read_packed(bytes_, chart_slot(kCurPostOffset, k)).cents()) : Cents{};
  }
  Cents BALFWD_cents(int k) const {
    return k >= 1 && k <= kBalFwdCount ? Cents::of_hundredths(read_packed(bytes_, chart_slot(kBalFwdOffset, k)).cents()) : Cents{};
  }
  double CURPOST1() const { return CURPOST(1); }
  double CURPOST2() const { return CURPOST(2); }
  double CURPOST3() const { return CURPOST(3); }
  double BALFWD1() const { return BALFWD(1); }
  // CURPOST1 + CURPOST2 + CURPOST3.
  double current_postings() const;

  bool is_heading() const { return byte(36) == 'H'; }
  // Position 1 or position 12 of ACCTCODE holds "R".
  bool is_posting_account() const { return byte(36) == 'R' || byte(47) == 'R'; }
  // ACCTDESC without trailing blanks reads "***DELETED***".
  bool is_deleted() const;
  std::string YTDFLAG() const { return text(48, 1); }
  std::string_view YTDFLAG_view() const { return view(48, 1); }
  std::string TAXCODE() const { return text(55, 8); }

  void set_ACCTNO(std::string_view t) { set_text(0, 6, t); }
  void set_ACCTDESC(std::string_view t) { set_text(6, 30, t); }
  void set_ACCTCODE(std::string_view t) { set_text(36, 27, t); }
  // Position p (1 to 27) of ACCTCODE; other positions are ignored.
  void set_code_position(int p, char c);
  void set_YTDFLAG(std::string_view t) { set_text(48, 1, t); }
  void set_TAXCODE(std::string_view t) { set_text(55, 8, t); }
  void set_CURPOST(int k, double amount);
  void set_BALFWD(int k, double amount);
};

class ChartIndexEntry : public KeyedIndexEntry {
 public:
  using KeyedIndexEntry::KeyedIndexEntry;

  std::string ACCTNO() const { return key(); }
  // ACCTNO read in place; valid while the entry is neither changed nor
  // destroyed.
  std::string_view ACCTNO_view() const { return key_view(); }
  int16_t COAREC() const { return record_number(); }
};

}  // namespace qlrpt
