// The amount masks of the journal listing, parsed once per run and chosen by
// value: grouping commas only while an amount stays below a million.
#pragma once

#include <cmath>

#include "output/amount_mask.h"

namespace qlrpt {

struct JournalMasks {
  AmountMask amount = AmountMask::parse("#,###,###.##");
  AmountMask amount_wide = AmountMask::parse("#########.##");
  AmountMask journal = AmountMask::parse("####,###.##");
  AmountMask journal_wide = AmountMask::parse("########.##");
  AmountMask debit = AmountMask::parse("###,###,###.## ");  // a blank separates it from the credit
  AmountMask credit = AmountMask::parse("###,###,###.##");

  // 12 characters: amounts, entry totals and the grand total.
  const AmountMask& for_amount(double v) const { return v > -1e6 && v < 1e6 ? amount : amount_wide; }
  // 11 characters: journal totals between journals.
  const AmountMask& for_journal(double v) const { return std::fabs(v) < 1e6 ? journal : journal_wide; }
};

}  // namespace qlrpt
