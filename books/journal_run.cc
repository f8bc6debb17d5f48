#include "books/journal_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <fcntl.h>
#include <unistd.h>

#include "core/client_lock.h"
#include "core/file_table.h"
#include "core/platform.h"
#include "core/run_context.h"
#include "data/client_file.h"
#include "data/period_files.h"

namespace qlrpt {

namespace {

namespace fs = std::filesystem;

// The platform of a journal run: no message box is shown (the context
// keeps them; a refused lock becomes the run's own message), nothing is
// viewed or printed.
class QuietPlatform : public Platform {
 public:
  explicit QuietPlatform(Platform& base) : base_(base) {}
  void message_box(std::string_view, std::string_view) override {}
  void run_and_wait(std::string_view, std::string_view) override {}
  std::string get_the_printer(std::string_view) override { return {}; }
  void dll_print(const PrintJob&) override {}
  CalendarDate today() override { return base_.today(); }
  void sleep_ms(int milliseconds) override { base_.sleep_ms(milliseconds); }
  void run_dialog(DialogModel&) override {}

 private:
  Platform& base_;
};

JournalResult failure(JournalResult::Status status, std::string message) { return {status, std::move(message)}; }

// The journal's file: written under a temporary name beside path and
// renamed over it at commit(), removed if not committed. This is the one
// place the journal reaches a file.
class JournalFile {
 public:
  ~JournalFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  bool open(const std::string& path, std::string& error) {
    const fs::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    for (unsigned n = 0; fd_ < 0 && n < 100; ++n) {
      temp_ = (fs::path(folder) / ("." + target.filename().string() + ".part" + std::to_string(::getpid()) + "-" +
                                   std::to_string(n))).string();
      fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      error = "cannot write in " + folder + ": " + std::strerror(errno);
      temp_.clear();
      return false;
    }
    path_ = path;
    return true;
  }
  void write(std::string_view bytes) {
    while (!bytes.empty() && error_ == 0) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error_ = n < 0 ? errno : EIO;
      else bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  bool commit(std::string& error) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (error_ == 0 && closed != 0) error_ = errno;
    if (error_ == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) error_ = errno;
    if (error_ != 0) {
      error = "cannot write " + path_ + ": " + std::strerror(error_);
      return false;
    }
    temp_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string temp_, path_;
};

// The books read under the client's lock, which is let go before the
// journal is written.
JournalResult read_client_books(Platform& platform, const JournalRequest& request, Books& books) {
  std::error_code ec;
  if (!fs::is_directory(request.client, ec) || !host_file_size(client_path(request.client, kClientFileName)))
    return failure(JournalResult::kFailed, request.client + ": no client here (no CLIENT file)");
  QuietPlatform quiet(platform);
  RunContext ctx(quiet);
  const ClientLock lock(ctx, request.client);
  if (lock.refused()) return failure(JournalResult::kBusy, request.client + ": the client stays busy; no journal was written");
  const int current = current_fiscal_period(ctx, request.client);
  BookPeriods periods;
  if (request.year) {
    // A current period outside the year (a damaged date) has no year
    // before it to read.
    periods = {is_fiscal_period(current) ? 1 : 0, 0};
  } else if (request.period != 0) {
    if (request.period < 1 || request.period > current)
      return failure(JournalResult::kUsage, "--period wants a period from 1 to the current one, " + std::to_string(current));
    periods = {request.period, request.period};
  }
  books = read_books(ctx, request.client, periods);
  return {};
}

}  // namespace

JournalResult journal_of(Platform& platform, const JournalRequest& request, std::string& text) {
  Books books;
  JournalResult result = read_client_books(platform, request, books);
  if (result.status == JournalResult::kDone) text = journal_text(books, request.format);
  return result;
}

JournalResult run_journal(Platform& platform, const JournalRequest& request, std::ostream& out) {
  std::string error;
  JournalFile file;
  // The folder is checked before the books are read, so a bad one costs
  // nothing.
  if (request.output != "-" && !file.open(request.output, error)) return failure(JournalResult::kFailed, error);
  Books books;
  JournalResult result = read_client_books(platform, request, books);
  if (result.status != JournalResult::kDone) return result;
  if (request.output == "-") {
    write_journal(books, request.format, [&out](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    out.flush();
    if (!out) return failure(JournalResult::kFailed, "cannot write to standard output");
    return result;
  }
  write_journal(books, request.format, [&file](std::string_view piece) { file.write(piece); });
  if (!file.commit(error)) return failure(JournalResult::kFailed, error);
  return result;
}

}  // namespace qlrpt
