#include "batch/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_table.h"
#include "core/unshared_file.h"

namespace qlrpt {

RunLog::~RunLog() { close(); }

bool RunLog::open(const std::string& path, std::string& error) {
  close();
  fd_ = open_emptied(path, O_WRONLY | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = path + ": " + error_reason(errno);
    return false;
  }
  whole_ = 0;
  return true;
}

bool RunLog::append(std::string_view line) {
  if (fd_ < 0) return false;
  std::string bytes(line);
  bytes += '\n';
  // Written at the end of the whole lines, not at the file's end: after a
  // cut that could not be made, the next line still starts a line.
  ssize_t n;
  do {
    n = ::pwrite(fd_, bytes.data(), bytes.size(), whole_);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) {
    whole_ += n;
    if (torn_) cut();
    return true;
  }
  if (n > 0) {
    torn_ = true;
    cut();
  }
  return false;
}

void RunLog::cut() {
  int r;
  while ((r = ::ftruncate(fd_, whole_)) != 0 && errno == EINTR) {
  }
  torn_ = r != 0;
}

void RunLog::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace qlrpt
