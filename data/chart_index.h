// The chart index "\COA.NDX" read once for a run: its entries in index
// order, and the two look-ups the reports make of it, by account number.
//
//   ChartIndex index;
//   index.load(files, kIndexFile);
//   if (const RecordNumber n = index.find("1010")) read_chart(index.COAREC(n));
//   for (std::size_t p = index.at_or_after("4000"); p < index.size(); ++p) ... index.in_number_order(p)
//
// Account numbers compare as AccountNumber does (6 bytes, blank-padded,
// unsigned). A number that several entries give is found at its first entry
// in index order; entries without a chart record are kept as they stand,
// for the report to judge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_table.h"

namespace qlrpt {

class ChartIndex {
 public:
  // Entries 1 to length / 8 of file `number` (open for 8-byte records), at
  // most the 32,767 a 16-bit record number can give.
  void load(FileTable& files, int number);
  // An index of the caller's own, entry by entry in its order: a number and
  // the record number it leads to (the year-to-date report's visits lead to
  // index entries). finish() once after the last add(), before a look-up.
  void add(std::string_view acctno, int16_t record);
  void finish();

  RecordNumber size() const { return static_cast<RecordNumber>(records_.size()); }
  // Entry n (1 to size()) as stored.
  std::string ACCTNO(RecordNumber n) const;
  int16_t COAREC(RecordNumber n) const { return records_[static_cast<std::size_t>(n - 1)]; }
  int16_t record(RecordNumber n) const { return COAREC(n); }

  // Number to entry: the first entry, in index order, whose number is
  // acctno's (its first 6 bytes, blank-padded); 0 when no entry has it.
  // Looking numbers up in index order costs a step each.
  RecordNumber find(std::string_view acctno) const;
  // The position, in number order, of the first entry whose number is at or
  // after acctno's; size() when none is.
  std::size_t at_or_after(std::string_view acctno) const;
  // The entry at a position in number order (entries of one number in index
  // order).
  RecordNumber in_number_order(std::size_t position) const { return entry_of(by_number_[position]); }

 private:
  // The 6 bytes of acctno in the high bytes: blank-padded as AccountNumber
  // pads a number looked up, zero-padded as a cut entry reads.
  static uint64_t key_of(std::string_view acctno);
  static uint64_t stored_key(std::string_view acctno);
  static uint64_t number_of(uint64_t key) { return key & ~uint64_t{0xffff}; }
  static RecordNumber entry_of(uint64_t key) { return static_cast<RecordNumber>(key & 0xffff); }

  // Per entry, in index order, its number (6 bytes, high) when the sort
  // moved entries; else by_number_ holds them in index order already.
  std::vector<uint64_t> numbers_;
  std::vector<int16_t> records_;  // COAREC per entry
  // Number (6 bytes, high) and entry number (16 bits, low) of every entry,
  // ascending: in number order, one number's entries in index order.
  std::vector<uint64_t> by_number_;
  mutable std::size_t last_ = 0;  // position of the last number found
};

}  // namespace qlrpt
