// The year-to-date detail files "YTD" + nn + ".fil" of the client directory,
// one per fiscal period nn (01 to 13): byte-for-byte copies of the 54-byte
// transaction records (data/period_files.h) the detailed ledger listed for
// that period, in the order it listed them. No header; records = length / 54,
// rounded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_table.h"
#include "data/period_files.h"
#include "core/host_text.h"

namespace qlrpt {

inline constexpr std::size_t kYtdDetailRecordLength = kTransactionRecordLength;
using YtdDetailRecord = TransactionRecord;

// "YTD" + the period as two digits + ".fil", as named in the client directory.
inline std::string ytd_detail_file_name(int period) { return "YTD" + two_digits(period) + ".fil"; }

// One period's file, read forward by record number. It is looked for, never
// created (a missing period stays missing for the ledger to write), and read
// through a small buffer of its own rather than mapped whole, so that the
// thirteen files of a year cost a few pages each, whatever their size.
class YtdDetailFile {
 public:
  // The file of period in the client directory, found from the file table's
  // directory like the client's other files, when it exists with at least
  // one byte; nothing otherwise.
  static std::optional<YtdDetailFile> open(const FileTable& files, std::string_view client_id, int period);

  YtdDetailFile(YtdDetailFile&& other) noexcept;
  YtdDetailFile& operator=(YtdDetailFile&& other) noexcept;
  YtdDetailFile(const YtdDetailFile&) = delete;
  YtdDetailFile& operator=(const YtdDetailFile&) = delete;
  ~YtdDetailFile();

  int period() const { return period_; }
  // length / 54, rounded (halves to even); a last record cut short reads
  // with zeros for its missing bytes.
  long long records() const { return records_; }
  // Record n, 1 <= n <= records(); any other n reads as a zero record.
  std::string_view record(long long n);

 private:
  YtdDetailFile(int fd, int period, long long length);
  void fill(long long n);

  int fd_ = -1;
  int period_ = 0;
  long long length_ = 0;
  long long records_ = 0;
  long long first_ = 0;  // record number of the buffer's first record; 0: empty
  long long held_ = 0;   // records in the buffer
  std::vector<char> buffer_;
  std::string zero_record_;
};

}  // namespace qlrpt
