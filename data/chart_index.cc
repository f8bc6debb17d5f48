/*
 * Keeps the index as sorted 64-bit words, six number bytes above a 16-bit entry number, so one
 * integer comparison orders by number and then by index order. load() feeds add() and ends with
 * finish(), which sorts; the look-ups search by halving and so need finish() first. find() also
 * stores its last position, so even this const call changes the object.
 */
#include "data/chart_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/radix_sort.h"
#include "data/chart_file.h"

namespace qlrpt {

// As AccountNumber(acctno).key(), which a report would build per look-up.
uint64_t ChartIndex::key_of(std::string_view acctno) {
  uint64_t k = 0;
  for (std::size_t i = 0; i < 6; ++i) k = (k << 8) | (i < acctno.size() ? static_cast<unsigned char>(acctno[i]) : 0x20u);
  // The low 16 bits stay zero, below any entry number, so a lower bound lands on the number's
  // first entry.
  return k << 16;
}

uint64_t ChartIndex::stored_key(std::string_view acctno) {
  // A whole entry, as the index is read: its first six bytes high first in
  // one load.
  if (acctno.size() >= 8) return high_byte_first(acctno.data()) & ~uint64_t{0xFFFF};
  uint64_t k = 0;
  for (std::size_t i = 0; i < 6; ++i) k = (k << 8) | (i < acctno.size() ? static_cast<unsigned char>(acctno[i]) : 0u);
  return k << 16;
}

std::string ChartIndex::ACCTNO(RecordNumber n) const {
  const auto i = static_cast<std::size_t>(n - 1);
  const uint64_t k = numbers_.empty() ? by_number_[i] : numbers_[i];
  std::string s(6, '\0');
  for (std::size_t b = 0; b < 6; ++b) s[b] = static_cast<char>((k >> (56 - 8 * b)) & 0xff);
  return s;
}

void ChartIndex::load(FileTable& files, int number) {
  const RecordNumber count = std::min(files.record_count(number), kMaxChartIndexEntries);
  const auto n = static_cast<std::size_t>(std::max<RecordNumber>(count, 0));
  numbers_.clear();
  records_.clear();
  by_number_.clear();
  records_.reserve(n);
  by_number_.reserve(n);
  for (RecordNumber e = 1; e <= count; ++e) {
    const std::string_view entry = files.record(number, e);
    // The whole entry can stand for the number, since stored_key() drops what follows its first
    // six bytes.
    add(entry, KeyedIndexEntry::record_number_of(entry));
  }
  finish();
}

void ChartIndex::add(std::string_view acctno, int16_t record) {
  if (records_.size() >= static_cast<std::size_t>(kMaxChartIndexEntries)) return;
  records_.push_back(record);
  // The size after the push is the entry number, counted from 1; the cap above keeps it within 16
  // bits.
  by_number_.push_back(stored_key(acctno) | records_.size());
}

void ChartIndex::finish() {
  last_ = 0;
  numbers_.clear();
  // Most charts are indexed by number already: then nothing moves.
  if (std::is_sorted(by_number_.begin(), by_number_.end())) return;
  numbers_.reserve(by_number_.size());
  // Index order must be copied before the sort destroys it, or ACCTNO(n) would return another
  // entry's number.
  for (const uint64_t k : by_number_) numbers_.push_back(number_of(k));
  radix_sort(by_number_);
}

std::size_t ChartIndex::at_or_after(std::string_view acctno) const {
  return static_cast<std::size_t>(std::lower_bound(by_number_.begin(), by_number_.end(), key_of(acctno)) -
                                  by_number_.begin());
}

RecordNumber ChartIndex::find(std::string_view acctno) const {
  const uint64_t key = key_of(acctno);
  const auto first_of = [&](std::size_t p) {
    // With one number at entries 3 and 7, entry 7 is refused because its predecessor holds the
    // same number.
    return number_of(by_number_[p]) == key && (p == 0 || number_of(by_number_[p - 1]) < key);
  };
  // The last number found, and the one after it: reports look numbers up
  // mostly in order.
  for (std::size_t p = last_; p < last_ + 2 && p < by_number_.size(); ++p)
    if (first_of(p)) return entry_of(by_number_[last_ = p]);
  const std::size_t p = at_or_after(acctno);
  if (p == by_number_.size() || number_of(by_number_[p]) != key) return 0;
  last_ = p;
  return entry_of(by_number_[p]);
}

}  // namespace qlrpt
