// The amount masks of the journal listing, parsed once per run and chosen by
// value: grouping commas only while an amount stays below a million.
#pragma once

#include "output/amount_mask.h"

namespace qlrpt {

struct JournalMasks {
  MaskPair amount = MaskPair::parse("#,###,###.##", "#########.##");
  MaskPair journal = MaskPair::parse("####,###.##", "########.##");
  AmountMask debit = AmountMask::parse("###,###,###.## ");  // a blank separates it from the credit
  AmountMask credit = AmountMask::parse("###,###,###.##");

  // 12 characters: amounts, entry totals and the grand total.
  const AmountMask& for_amount(double v) const { return amount.by_size(v, 1e6); }
  // 11 characters: journal totals between journals.
  const AmountMask& for_journal(double v) const { return journal.by_size(v, 1e6); }
};

}  // namespace qlrpt
