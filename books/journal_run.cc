/*
 * Turns a request into one client's books and renders them as journal text, into a string or out
 * to a file or stream. Both entry points share one reading step, which checks the client, takes
 * its lock, settles the periods and fills the books. Rendering follows only when that step reports
 * kDone; otherwise its status and message go back to the caller unchanged.
 */
#include "books/journal_run.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "core/client_lock.h"
#include "core/file_table.h"
#include "core/output_file.h"
#include "core/platform.h"
#include "core/quiet_platform.h"
#include "core/run_context.h"
#include "data/client_file.h"
#include "data/period_files.h"

namespace qlrpt {

namespace {

namespace fs = std::filesystem;

JournalResult failure(JournalResult::Status status, std::string message) { return {status, std::move(message)}; }

// The books read under the client's lock, which is let go before the
// journal is written.
JournalResult read_client_books(Platform& platform, const JournalRequest& request, Books& books) {
  // With the error code passed in, a failed directory query counts as no directory and ends in
  // kFailed instead of throwing.
  std::error_code ec;
  if (!fs::is_directory(request.client, ec) || !host_file_size(client_path(request.client, kClientFileName)))
    return failure(JournalResult::kFailed, request.client + ": no client here (no CLIENT file)");
  QuietPlatform quiet(platform);
  RunContext ctx(quiet);
  // Held until this function returns, so the current period and the books are read under the same
  // lock.
  const ClientLock lock(ctx, request.client);
  if (lock.refused()) return failure(JournalResult::kBusy, request.client + ": the client stays busy; no journal was written");
  const int current = current_fiscal_period(ctx, request.client);
  BookPeriods periods;
  // The year wins over a period given with it, which then goes unchecked. With neither, periods
  // keeps its defaults.
  if (request.year) {
    // A current period outside the year (a damaged date) has no year
    // before it to read.
    periods = {is_fiscal_period(current) ? 1 : 0, 0};
  } else if (request.period != 0) {
    // With current at 7, period 7 passes, while 8 or -1 ends in kUsage.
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
  WholeFile file;
  // The folder is checked before the books are read, so a bad one costs
  // nothing.
  if (request.output != "-" && !file.open(request.output, error)) return failure(JournalResult::kFailed, error);
  Books books;
  JournalResult result = read_client_books(platform, request, books);
  if (result.status != JournalResult::kDone) return result;
  if (request.output == "-") {
    write_journal(books, request.format, [&out](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
    out.flush();
    // Stream errors stick, so this one test after the flush also catches a piece that failed
    // earlier.
    if (!out) return failure(JournalResult::kFailed, "cannot write to standard output");
    return result;
  }
  write_journal(books, request.format, [&file](std::string_view piece) { file.write(piece); });
  if (!file.commit(error)) return failure(JournalResult::kFailed, error);
  return result;
}

}  // namespace qlrpt
