#include "batch/export_run.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

#include "batch/batch_job.h"
#include "batch/headless_platform.h"
#include "batch/report_run.h"
#include "core/client_lock.h"
#include "core/file_table.h"
#include "core/output_file.h"
#include "core/report_type.h"
#include "core/run_context.h"
#include "data/client_file.h"
#include "data/client_profile.h"
#include "entry/named_options.h"
#include "entry/report_request.h"

namespace qlrpt {

namespace {

namespace fs = std::filesystem;

bool stopped(const ExportRequest& request) { return request.stop && *request.stop != 0; }

constexpr const char* kInterruptedMessage = "interrupted; nothing was exported";

// Hands the rows on, beginning the writer before the first; none once the
// export is stopped.
class BeginOnFirstRow : public RowSink {
 public:
  BeginOnFirstRow(RowSink& inner, std::function<void()> begin, const ExportRequest& request)
      : inner_(inner), begin_(std::move(begin)), request_(request) {}
  void row(Row&& r) override {
    if (stopped(request_)) return;
    begin_once();
    inner_.row(std::move(r));
  }
  void begin_once() {
    if (begun_) return;
    begun_ = true;
    begin_();
  }

 private:
  RowSink& inner_;
  std::function<void()> begin_;
  const ExportRequest& request_;
  bool begun_ = false;
};

ExportResult failure(ExportResult::Status status, std::string message) {
  ExportResult r;
  r.status = status;
  r.message = std::move(message);
  return r;
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The report run of an export: checks, the client's lock, the head (the
// client's name and dates, read before the report so that a writer can
// begin before the first row), then REPORTPROC with sink taking the rows.
ExportResult run_report(Platform& platform, const ExportRequest& request, RowSink& sink,
                        const std::function<void(const ExportHead&)>& begin, std::vector<std::string>& messages,
                        std::vector<Finding>& findings) {
  const ReportType* known = find_report_code(request.code);
  if (!known) return failure(ExportResult::kUsage, "unknown report code '" + request.code + "'");
  const ReportType& type = *known;
  for (Finding& f : client_findings(request.client, type.code)) {
    if (f.kind != Finding::Kind::warning) return failure(ExportResult::kFailed, f.text);
    findings.push_back(std::move(f));
  }
  if (!is_directory(request.client)) return failure(ExportResult::kFailed, request.client + ": no client here (no CLIENT file)");

  HeadlessPlatform quiet(platform);
  quiet.keep_hand_offs = false;
  quiet.stop = request.stop;
  // The run reads the client's own files under the client's lock, held to
  // the end, so that it sees one state of the books, not half of a posting
  // run's; its writes are held back, so none of them reaches a file.
  RunContext locker(quiet);
  locker.set_lock_wait_ms(request.lock_wait_ms);
  // The lock's wait is real; only the reports' own pauses are skipped.
  quiet.skip_pauses = false;
  if (stopped(request)) return failure(ExportResult::kInterrupted, kInterruptedMessage);
  const ClientLock lock(locker, request.client);
  quiet.skip_pauses = true;
  if (stopped(request)) return failure(ExportResult::kInterrupted, kInterruptedMessage);
  if (lock.refused()) return failure(ExportResult::kBusy, request.client + ": the client stays busy; nothing was exported");

  const ExportHead head = export_head(quiet, request.client, type);

  // The writer begins at the first row, or after the run: a request that
  // failed or whose dialog refused the options writes nothing at all.
  BeginOnFirstRow rows(sink, [&] { begin(head); }, request);
  ColumnCheck checked(rows, type.columns);
  RequestResult run = run_request(quiet, type,
                                  {.client = request.client, .mode = "S", .actions = request.actions, .accounts = request.accounts,
                                   .rows = &checked, .lock_wait_ms = request.lock_wait_ms, .hold_back_writes = true});
  if (stopped(request)) return failure(ExportResult::kInterrupted, kInterruptedMessage);
  for (const std::string& m : run.messages) messages.push_back(cp437_to_utf8(m));
  for (Finding& f : run.outcome.findings) findings.push_back(std::move(f));
  if (!checked.problem().empty())
    findings.push_back({Finding::Kind::error, Finding::Reason::row_outside_columns, {},
                        "the " + std::string(type.code) + " export is not whole: " + checked.problem()});
  run.outcome.findings = findings;
  ExportResult r;
  r.findings = findings;
  r.status = export_status(run.outcome);
  if (const Finding* failed = run.outcome.first_failure()) {
    r.message = cp437_to_utf8(failed->text);
    return r;
  }
  if (r.status != ExportResult::kDone) {
    r.message = options_refused_message(type);
    // What the dialog said of the options, as a request shows it.
    for (const RunMessage& m : run.boxes) {
      std::string shown = "[" + cp437_to_utf8(m.title.empty() ? type.title : m.title) + "] " + cp437_to_utf8(m.text);
      if (r.refusals.empty() || r.refusals.back() != shown) r.refusals.push_back(std::move(shown));
    }
    return r;
  }
  rows.begin_once();
  return r;
}

}  // namespace

ExportResult::Status export_status(const RunOutcome& outcome) {
  switch (run_status(outcome)) {
    case RunStatus::done: return ExportResult::kDone;
    case RunStatus::cancelled: return ExportResult::kUsage;
    case RunStatus::failed: return ExportResult::kFailed;
    case RunStatus::busy: return ExportResult::kBusy;
  }
  return ExportResult::kFailed;
}

ExportResult collect_export(Platform& platform, const ExportRequest& request) {
  ExportResult result;
  ExportDocument& doc = result.document;
  RowCollector rows(doc.rows);
  ExportResult run = run_report(platform, request, rows, [&doc](const ExportHead& h) { static_cast<ExportHead&>(doc) = h; },
                                doc.messages, result.findings);
  if (run.status != ExportResult::kDone) return run;
  return result;
}

namespace {

// Where a text export goes as it is made: straight into the output file, or
// for a device or FIFO into the file in memory that reaches it whole at the
// commit, as a workbook does.
class TextExportStream {
 public:
  explicit TextExportStream(WholeFile& file) : buffer_(file), direct_(&buffer_) {
    if (file.in_place()) staged_.open(file.path_for_writer(), std::ios::binary | std::ios::trunc);
  }
  std::ostream& stream() { return staged_.is_open() ? staged_ : direct_; }
  // False when the file in memory could not take it all.
  bool close() {
    if (!staged_.is_open()) return true;
    staged_.close();
    return !staged_.fail();
  }

 private:
  WholeFileBuf buffer_;
  std::ostream direct_;
  std::ofstream staged_;
};

}  // namespace

ExportHead export_head(Platform& platform, const std::string& dir, const ReportType& type) {
  ExportHead head;
  RunContext profile(platform);
  profile.files().hold_back_writes();
  LOADCLIENT(profile, dir);
  const RunState& st = profile.state();
  head.client_name = cp437_to_utf8(st.CLIENTNAME);
  head.period_end = iso_date(st.CURDATE);
  head.fiscal_period = st.FISCALPER;
  head.code = std::string(type.code);
  head.title = std::string(type.title);
  head.client_id = dir;
  head.columns = type.columns;
  return head;
}

bool write_export_file(const std::string& path, ExportFormat format, std::span<const ExportDocument> docs,
                       std::string& error) {
  WholeFile file;
  if (!file.open(path, error)) return false;
  if (format == ExportFormat::kXlsx) {
    if (!write_xlsx(file.path_for_writer(), docs, error)) return false;
  } else {
    TextExportStream out(file);
    if (!write_documents(*stream_writer(format, out.stream()), docs, error)) return false;
    if (!out.close()) {
      error = "cannot write " + path;
      return false;
    }
  }
  return file.commit(error);
}

ExportResult run_export(Platform& platform, const ExportRequest& request, std::ostream& out) {
  if (request.output == "-" && !output_format(request.format).streams)
    return failure(ExportResult::kUsage, "an XLSX workbook cannot go to standard output; name a file with -o");
  std::vector<std::string> messages;
  std::vector<Finding> findings;
  std::string error;
  ExportHead seen;  // for the result
  // The report into the writer, begun at its head and ended with its
  // messages; the document of the result once the writer has finished.
  const auto run_into = [&](ExportWriter& writer, const std::string& finish_failure) {
    ExportResult run = run_report(platform, request, writer, [&](const ExportHead& h) {
      seen = h;
      writer.begin(h);
    }, messages, findings);
    if (run.status != ExportResult::kDone) return run;
    writer.end(messages);
    if (!writer.finish(error)) return failure(ExportResult::kFailed, finish_failure.empty() ? error : finish_failure);
    static_cast<ExportHead&>(run.document) = seen;
    run.document.messages = messages;
    return run;
  };
  if (request.output == "-") return run_into(*stream_writer(request.format, out, request.csv_text), "cannot write to standard output");
  // The folder is checked before the report runs, so a bad one costs
  // nothing and leaves nothing.
  WholeFile file;
  if (!file.open(request.output, error)) return failure(ExportResult::kFailed, error);
  std::optional<TextExportStream> text;
  std::unique_ptr<ExportWriter> writer;
  if (request.format == ExportFormat::kXlsx) {
    writer = xlsx_writer(file.path_for_writer());
  } else {
    text.emplace(file);
    writer = stream_writer(request.format, text->stream(), request.csv_text);
  }
  ExportResult run = run_into(*writer, {});
  if (run.status != ExportResult::kDone) return run;
  if (text && !text->close()) return failure(ExportResult::kFailed, "cannot write " + request.output);
  // The last moment to stop: once renamed, the output is whole and stays.
  if (stopped(request)) return failure(ExportResult::kInterrupted, kInterruptedMessage);
  if (!file.commit(error)) return failure(ExportResult::kFailed, error);
  return run;
}

}  // namespace qlrpt
