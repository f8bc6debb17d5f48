/*
 * Holds the out-of-line members of a chart record, which work directly on the record's own bytes;
 * a setter given a position or slot outside its range leaves the record unchanged.
 */
#include "data/chart_file.h"

#include "core/host_text.h"

namespace qlrpt {


double ChartRecord::current_postings() const { return CURPOST1() + CURPOST2() + CURPOST3(); }

bool ChartRecord::is_deleted() const {
  // Read in place: reports ask this of every record they visit.
  std::string_view d = std::string_view(bytes_).substr(6, 30);
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return d == kDeletedDescription;
}

void ChartRecord::set_code_position(int p, char c) {
  // Position 12, the second posting mark, lands on byte 36 + 11 = 47, where is_posting_account()
  // looks.
  if (p >= 1 && p <= 27) set_byte(36 + static_cast<std::size_t>(p - 1), c);
}

void ChartRecord::set_CURPOST(int k, double amount) {
  if (k >= 1 && k <= kCurPostCount) write_packed_amount(bytes_, chart_slot(kCurPostOffset, k), amount);
}

void ChartRecord::set_BALFWD(int k, double amount) {
  if (k >= 1 && k <= kBalFwdCount) write_packed_amount(bytes_, chart_slot(kBalFwdOffset, k), amount);
}

}  // namespace qlrpt
