// The year-to-date detail files "YTD" + nn + ".fil" of the client directory,
// one per fiscal period nn (01 to 13): byte-for-byte copies of the 54-byte
// transaction records (data/period_files.h) the detailed ledger listed for
// that period, in the order it listed them. No header; records = length / 54,
// rounded.
#pragma once

#include <string>

#include "data/period_files.h"
#include "core/host_text.h"

namespace qlrpt {

inline constexpr std::size_t kYtdDetailRecordLength = kTransactionRecordLength;
using YtdDetailRecord = TransactionRecord;

// "YTD" + the period as two digits + ".fil", as named in the client directory.
inline std::string ytd_detail_file_name(int period) { return "YTD" + two_digits(period) + ".fil"; }

}  // namespace qlrpt
