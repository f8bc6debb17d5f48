#include "data/ytd_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/file_table.h"
#include "core/host_text.h"
#include "core/output_file.h"
#include "core/run_context.h"
#include "data/period_files.h"
#include "data/ytd_detail.h"

namespace qlrpt {

namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kRandomLength = 6;
constexpr std::size_t kStreamBuffer = std::size_t{256} << 10;
constexpr long long kRecordsBetweenWritebacks = static_cast<long long>(kStreamBuffer / kYtdDetailRecordLength);

// A temporary file of this writer's family, for any period: the period's
// file name (any letter case) then ".tmp" (the oldest form), "." + six
// characters + ".tmp", or "." + the writing process's id + "." + six
// characters + ".tmp". Gives whether it is one and the process id it names
// (0 for the older forms).
bool is_leftover(std::string_view entry, long& pid) {
  pid = 0;
  if (!entry.ends_with(kTempSuffix)) return false;
  for (int period = 1; period <= 13; ++period) {
    const std::string name = ytd_detail_file_name(period);
    if (entry.size() < name.size() || ::strncasecmp(entry.data(), name.data(), name.size()) != 0) continue;
    std::string_view middle = entry.substr(name.size(), entry.size() - name.size() - kTempSuffix.size());
    if (middle.empty()) return true;
    if (middle.front() != '.') return false;
    middle.remove_prefix(1);
    if (middle.size() == kRandomLength) return true;
    const std::size_t dot = middle.find('.');
    if (dot == std::string_view::npos || dot == 0 || middle.size() - dot - 1 != kRandomLength) return false;
    for (char c : middle.substr(0, dot)) {
      if (c < '0' || c > '9' || pid > 100000000) return false;
      pid = pid * 10 + (c - '0');
    }
    return true;
  }
  return false;
}

// Whether the process named by a leftover's name still runs (another
// process's writer may hold the file without its lock for a moment, between
// creating it and locking it, and between closing and renaming it).
bool process_alive(long pid) {
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A leftover is removed only when no live writer holds it: its own lock
// (taken by the writer for its whole life) can be had, and the process it
// names has ended. A symbolic link is never a writer's file (those are
// created exclusively) and goes as a link, its target untouched.
void remove_if_dead(int dir_fd, const char* entry, long pid) {
  const int fd = ::openat(dir_fd, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ELOOP) ::unlinkat(dir_fd, entry, 0);
    return;
  }
  struct stat st;
  const bool dead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                    !process_alive(pid);
  if (dead) ::unlinkat(dir_fd, entry, 0);
  ::close(fd);
}

}  // namespace

YtdDetailWriter::Option YtdDetailWriter::option_of(std::string_view ytdopt) {
  const std::string o = upper(trim(ytdopt));
  if (o == "A") return Option::kAll;
  if (o == "S") return Option::kFlagged;
  return Option::kOff;
}

YtdDetailWriter::YtdDetailWriter(RunContext& ctx, std::string_view client_id, std::string_view ytdopt, int period)
    : ctx_(ctx), option_(option_of(ytdopt)), out_([](const std::string& final_path) {
        return final_path + "." + std::to_string(::getpid()) + "." + random_name_part() + std::string(kTempSuffix);
      }) {
  // A run whose writes are held back (an export) leaves the folder as it is.
  if (ctx.files().holds_back_writes()) {
    option_ = Option::kOff;
    return;
  }
  // Every ledger run clears what dead runs left, whatever it writes itself.
  if (const std::string any = ctx.files().resolve(client_path(client_id, ytd_detail_file_name(1))); !any.empty())
    remove_leftovers(folder_of(any));
  // A damaged CURDATE can give a period the client keeps no files for.
  if (!is_fiscal_period(period)) option_ = Option::kOff;
  if (!active()) return;
  path_ = ctx.files().resolve(client_path(client_id, ytd_detail_file_name(period)));
  if (path_.empty()) {
    fail(ENOENT);
    return;
  }
  std::string error;
  if (!out_.open(path_, error)) {
    fail(out_.error_number());
    return;
  }
  const int fd = ::dup(out_.fd());
  file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!file_) {
    const int e = errno;
    if (fd >= 0) ::close(fd);
    fail(e);
    return;
  }
  buffer_.reset(new char[kStreamBuffer]);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kStreamBuffer);
}

YtdDetailWriter::~YtdDetailWriter() { discard(); }

void YtdDetailWriter::remove_leftovers(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::pair<std::string, long>> found;
  long pid = 0;
  while (dirent* e = ::readdir(d))
    if (is_leftover(e->d_name, pid)) found.emplace_back(e->d_name, pid);
  for (const auto& [entry, named_pid] : found) remove_if_dead(::dirfd(d), entry.c_str(), named_pid);
  ::closedir(d);
}

bool YtdDetailWriter::saves(std::string_view ytdflag) const {
  switch (option_) {
    case Option::kAll:
      return true;
    case Option::kFlagged: {
      // Asked once a transaction: the flag without its blanks, in either case.
      const std::size_t b = ytdflag.find_first_not_of(' ');
      if (b == std::string_view::npos) return false;
      const std::size_t e = ytdflag.find_last_not_of(' ');
      return e == b && (ytdflag[b] == 'Y' || ytdflag[b] == 'y');
    }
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
  // The stream is this writer's alone: no other thread writes it.
  if (::fwrite_unlocked(head.data(), 1, head.size(), file_) != head.size() ||
      (pad > 0 && ::fwrite_unlocked(kZeros, 1, pad, file_) != pad))
    return fail(errno);
  ++records_;
  // Each time about a stream buffer's worth has reached the file, the disk
  // is set to writing it while the report goes on: the commit's forcing to
  // disk then waits only for the last of it. A hint only; the commit's
  // fsync is what tells whether it got there.
  if (records_ % kRecordsBetweenWritebacks == 0) ::sync_file_range(::fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE);
}

void YtdDetailWriter::commit() {
  if (!file_) return;
  // Forced to disk before the rename, so that a power cut after it finds
  // the new records, not an empty file under the old name; the directory is
  // synced so that the rename itself lasts.
  if (std::fflush(file_) != 0) return fail(errno);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) return fail(errno);
  if (std::string error; !out_.commit(error)) return fail(out_.error_number());
}

void YtdDetailWriter::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  out_.discard();
}

void YtdDetailWriter::fail(int error_number) {
  discard();
  if (failed_) return;
  failed_ = true;
  const std::string shown = path_.empty() ? std::string("YTD file") : path_;
  ctx_.message(std::string(kFailureMessage) + shown + ": " + error_reason(error_number), Finding::Kind::error,
               Finding::Reason::not_written_whole, shown);
  // Raised last: with a handler armed it throws, and nothing is left open.
  ctx_.failures().raise(ErrorNumber::kPathFileAccess, shown);
}

}  // namespace qlrpt
