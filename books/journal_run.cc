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

// The journal written whole to path: a temporary name beside it, renamed
// over it at the end. This is the one place the journal reaches a file.
bool write_journal_file(const std::string& path, const std::string& text, std::string& error) {
  const fs::path target(path);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  std::string temp;
  int fd = -1;
  for (unsigned n = 0; fd < 0 && n < 100; ++n) {
    temp = (fs::path(folder) / ("." + target.filename().string() + ".part" + std::to_string(::getpid()) + "-" +
                                std::to_string(n))).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot write in " + folder + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const int write_error = done == text.size() ? 0 : errno;
  if (::close(fd) != 0 || write_error != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(write_error ? write_error : errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

JournalResult journal_of(Platform& platform, const JournalRequest& request, std::string& text) {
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
    periods = {current >= 1 ? 1 : 0, 0};
  } else if (request.period != 0) {
    if (request.period < 1 || request.period > current)
      return failure(JournalResult::kUsage, "--period wants a period from 1 to the current one, " + std::to_string(current));
    periods = {request.period, request.period};
  }
  text = journal_text(read_books(ctx, request.client, periods), request.format);
  return {};
}

JournalResult run_journal(Platform& platform, const JournalRequest& request, std::ostream& out) {
  std::string text;
  JournalResult result = journal_of(platform, request, text);
  if (result.status != JournalResult::kDone) return result;
  if (request.output == "-") {
    out << text;
    out.flush();
    if (!out) return failure(JournalResult::kFailed, "cannot write to standard output");
    return result;
  }
  std::string error;
  if (!write_journal_file(request.output, text, error)) return failure(JournalResult::kFailed, error);
  return result;
}

}  // namespace qlrpt
