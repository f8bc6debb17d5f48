#include "data/chart_index.h"

#include <algorithm>

#include "core/account_number.h"
#include "data/chart_file.h"

namespace qlrpt {

uint64_t ChartIndex::key_of(std::string_view acctno) { return AccountNumber(acctno).key(); }

void ChartIndex::load(FileTable& files, int number) {
  const RecordNumber count = std::min(files.record_count(number), kMaxChartIndexEntries);
  const auto n = static_cast<std::size_t>(std::max<RecordNumber>(count, 0));
  numbers_.resize(n * 6);
  records_.resize(n);
  by_number_.resize(n);
  for (RecordNumber e = 1; e <= count; ++e) {
    const std::string_view entry = files.record(number, e);
    const auto i = static_cast<std::size_t>(e - 1);
    const std::string_view acctno = entry.substr(0, std::min<std::size_t>(entry.size(), 6));
    std::copy(acctno.begin(), acctno.end(), numbers_.begin() + static_cast<std::ptrdiff_t>(i * 6));
    std::fill(numbers_.begin() + static_cast<std::ptrdiff_t>(i * 6 + acctno.size()),
              numbers_.begin() + static_cast<std::ptrdiff_t>(i * 6 + 6), '\0');
    records_[i] = KeyedIndexEntry::record_number_of(entry);
    by_number_[i] = key_of(ACCTNO(e)) | static_cast<uint64_t>(e);
  }
  // Most charts are indexed by number already: then nothing moves.
  if (!std::is_sorted(by_number_.begin(), by_number_.end())) std::sort(by_number_.begin(), by_number_.end());
  last_ = 0;
}

std::size_t ChartIndex::at_or_after(std::string_view acctno) const {
  return static_cast<std::size_t>(std::lower_bound(by_number_.begin(), by_number_.end(), key_of(acctno)) -
                                  by_number_.begin());
}

RecordNumber ChartIndex::find(std::string_view acctno) const {
  const uint64_t key = key_of(acctno);
  const auto first_of = [&](std::size_t p) {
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
