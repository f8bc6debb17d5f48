/*
 * Reads one period's file by record number through a single buffer of 1024 records. open()
 * measures the length once and fixes the record count from it; record() answers from the buffer
 * and calls fill() when the number lies outside it. A returned view points into that buffer, so a
 * later record() call that refills it ends the view's use.
 */
#include "data/ytd_detail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/file_table.h"
#include "core/run_context.h"

namespace qlrpt {

namespace {

// Records per buffer fill: 55 KB, read forward.
constexpr long long kBufferRecords = 1024;

}  // namespace

std::optional<YtdDetailFile> YtdDetailFile::open(const FileTable& files, std::string_view client_id, int period) {
  const std::string path = files.resolve(client_path(client_id, ytd_detail_file_name(period)));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return std::nullopt;
  }
  return YtdDetailFile(fd, period, st.st_size);
}

// A 140-byte file (2.59) counts 3 records, the third having 32 bytes of its own; 130 bytes (2.41)
// count 2, and the last 22 are never read.
YtdDetailFile::YtdDetailFile(int fd, int period, long long length)
    : fd_(fd), period_(period), length_(length),
      records_(static_cast<long long>(std::nearbyint(static_cast<double>(length) / kYtdDetailRecordLength))),
      zero_record_(kYtdDetailRecordLength, '\0') {}

// The source is left with -1, so its destructor doesn't close the descriptor taken over here.
YtdDetailFile::YtdDetailFile(YtdDetailFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), period_(other.period_), length_(other.length_), records_(other.records_),
      first_(other.first_), held_(other.held_), buffer_(std::move(other.buffer_)),
      zero_record_(std::move(other.zero_record_)) {}

YtdDetailFile& YtdDetailFile::operator=(YtdDetailFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    period_ = other.period_;
    length_ = other.length_;
    records_ = other.records_;
    first_ = other.first_;
    held_ = other.held_;
    buffer_ = std::move(other.buffer_);
    zero_record_ = std::move(other.zero_record_);
  }
  return *this;
}

YtdDetailFile::~YtdDetailFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string_view YtdDetailFile::record(long long n) {
  if (n < 1 || n > records_) return zero_record_;
  // After fill(1) on a long file, records 1 to 1024 need no read and 1025 refills. Stepping back
  // before first_ refills from n, so descending reads gain nothing from the buffer.
  if (first_ == 0 || n < first_ || n >= first_ + held_) fill(n);
  if (n >= first_ + held_) return zero_record_;
  return {buffer_.data() + (n - first_) * static_cast<long long>(kYtdDetailRecordLength), kYtdDetailRecordLength};
}

// Reads the records from n on into the buffer; bytes past the end of the
// file (a last record cut short, a read that fails) stay zero.
void YtdDetailFile::fill(long long n) {
  constexpr long long len = kYtdDetailRecordLength;
  held_ = std::min(kBufferRecords, records_ - n + 1);
  first_ = n;
  buffer_.assign(static_cast<std::size_t>(held_ * len), '\0');
  const long long start = (n - 1) * len;
  const long long want = std::min(held_ * len, length_ - start);
  long long got = 0;
  while (got < want) {
    const ssize_t r = ::pread(fd_, buffer_.data() + got, static_cast<std::size_t>(want - got), static_cast<off_t>(start + got));
    if (r < 0 && errno == EINTR) continue;
    // Zero means the file has shrunk since opening; without this stop the loop would never end.
    if (r <= 0) break;
    got += r;
  }
}

}  // namespace qlrpt
