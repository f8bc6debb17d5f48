#include "reports/transactions/ytd_writer.h"

#include <unistd.h>

#include <cstdio>

#include "core/file_table.h"
#include "data/period_files.h"
#include "data/ytd_detail.h"
#include "core/host_text.h"
#include "core/library.h"

namespace qlrpt {

YtdDetailWriter::Option YtdDetailWriter::option_of(std::string_view ytdopt) {
  const std::string o = upper(trim(ytdopt));
  if (o == "A") return Option::kAll;
  if (o == "S") return Option::kFlagged;
  return Option::kOff;
}

YtdDetailWriter::YtdDetailWriter(Library& lib, std::string_view client_id, std::string_view ytdopt, int period)
    : lib_(lib), option_(option_of(ytdopt)) {
  // A damaged CURDATE can give a period the client keeps no files for.
  if (!is_fiscal_period(period)) option_ = Option::kOff;
  if (!active()) return;
  path_ = lib.files().resolve(client_path(client_id, ytd_detail_file_name(period)));
  temp_path_ = path_ + ".tmp";
  file_ = std::fopen(temp_path_.c_str(), "wbe");
  if (!file_) fail();
}

YtdDetailWriter::~YtdDetailWriter() { discard(); }

bool YtdDetailWriter::saves(std::string_view ytdflag) const {
  switch (option_) {
    case Option::kAll:
      return true;
    case Option::kFlagged:
      return upper(trim(ytdflag)) == "Y";
    case Option::kOff:
      break;
  }
  return false;
}

void YtdDetailWriter::append(std::string_view record) {
  if (!file_) return;
  static constexpr char kZeros[kYtdDetailRecordLength] = {};
  const std::string_view head = record.substr(0, kYtdDetailRecordLength);
  const std::size_t pad = kYtdDetailRecordLength - head.size();
  if (std::fwrite(head.data(), 1, head.size(), file_) != head.size() || std::fwrite(kZeros, 1, pad, file_) != pad)
    return fail();
  ++records_;
}

void YtdDetailWriter::commit() {
  if (!file_) return;
  // The rename keeps the previous file whole against a run that dies before
  // it. It is not synced to disk: like every other file the host and the
  // reports write, the detail file is left to the system's own write-back,
  // and a ledger printed again rebuilds it.
  const bool written = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed || std::rename(temp_path_.c_str(), path_.c_str()) != 0) return fail();
}

void YtdDetailWriter::discard() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  ::unlink(temp_path_.c_str());
}

void YtdDetailWriter::fail() {
  discard();
  ::unlink(temp_path_.c_str());
  if (failed_) return;
  failed_ = true;
  // Raised last: with a handler armed it throws, and nothing is left open.
  lib_.failures().raise(ErrorNumber::kPathFileAccess, path_);
}

}  // namespace qlrpt
