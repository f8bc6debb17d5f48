// The detailed ledger's writer of the year-to-date detail file of the current
// fiscal period (data/ytd_detail.h): which listed transactions are saved, by
// the client's YTDOPT and the account's YTDFLAG, and the rebuild of the file.
//
// The new file is written as every output file is (core/output_file.h),
// under a name of this writer's family ("YTD11.fil." + the process id + "."
// + six random characters + ".tmp"), and renamed over the old file when the
// run ends. A run that stops
// half-way (a crash, a failed write) leaves the previous file whole. Every
// ledger run removes the leftovers of dead runs, for every period: a
// temporary file whose lock can be had and whose process has ended. A live
// run's file is never touched, even by a run that holds no client lock.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/output_file.h"

namespace qlrpt {

class RunContext;

class YtdDetailWriter {
 public:
  enum class Option { kOff, kAll, kFlagged };

  // YTDOPT upper-cased and trimmed: "A" saves every listed transaction, "S"
  // those of accounts flagged "Y", anything else nothing.
  static Option option_of(std::string_view ytdopt);

  // With the option on, starts the file of period (FISCALPER): nothing is
  // saved yet, and the old file stays until commit(). With the option off,
  // or a period outside 1 to 13, the writer does nothing and no file is
  // touched.
  YtdDetailWriter(RunContext& ctx, std::string_view client_id, std::string_view ytdopt, int period);
  // Without commit() the temporary file is removed and the old file stays.
  ~YtdDetailWriter();
  YtdDetailWriter(const YtdDetailWriter&) = delete;
  YtdDetailWriter& operator=(const YtdDetailWriter&) = delete;

  bool active() const { return option_ != Option::kOff; }
  // Whether a transaction of an account with this YTDFLAG is saved.
  bool saves(std::string_view ytdflag) const;
  // Appends one 54-byte transaction record, as read from the period file,
  // at the next record number.
  void append(std::string_view record);
  // Records appended so far: the last record number written.
  long long records() const { return records_; }

  // Writes what is pending, forces it to disk and renames the new file over
  // the old one. A failure anywhere leaves the old file as it was: the
  // writer shows its message (kFailureMessage + path + ": " + reason) and
  // raises error 75 through the library's Failures.
  void commit();
  // Drops what was saved: the old file stays (a run whose report failed).
  void abandon() { discard(); }
  bool failed() const { return failed_; }

  static constexpr std::string_view kFailureMessage = "The year-to-date detail file could not be saved: ";

 private:
  void fail(int error_number);
  void discard();
  static void remove_leftovers(const std::string& dir);

  RunContext& ctx_;
  Option option_;
  std::string path_;       // this machine's path of the period's file
  // Beside path_ (or the file a link there leads to), as path_ + "." + pid
  // + "." + six random characters + ".tmp".
  WholeFile out_;
  // The stream's buffer, kept beside it: a period's file runs to megabytes
  // of 54-byte records, and the stream's own few kilobytes would make each
  // write(2) carry only some seventy of them. Freed after the stream closes.
  std::unique_ptr<char[]> buffer_;
  std::FILE* file_ = nullptr;  // buffered; open while the run saves
  bool failed_ = false;
  long long records_ = 0;
};

}  // namespace qlrpt
