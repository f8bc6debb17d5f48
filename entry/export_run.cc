#include "entry/export_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

#include "core/client_lock.h"
#include "core/file_table.h"
#include "core/output_file.h"
#include "core/report_type.h"
#include "core/run_context.h"
#include "data/client_file.h"
#include "data/client_profile.h"
#include "data/statement_config.h"
#include "entry/dialog_script.h"
#include "entry/named_options.h"
#include "entry/report_request.h"

namespace qlrpt {

namespace {

namespace fs = std::filesystem;

// The statement configurations of a home: statement_config_file_name(n).
constexpr std::string_view kStatementConfigPrefix = "QLCONFIG.F";

// The edit box the account detail's dialog asks for its account in.
constexpr int kAccountBox = 101;

// The platform of an export: the dialog answered by the script, every
// message kept for the document, and no viewer, printer or pause.
class ExportPlatform : public Platform {
 public:
  ExportPlatform(Platform& base, std::function<void(DialogModel&)> driver) : base_(base), driver_(std::move(driver)) {}

  // The context keeps every message; none is shown.
  void message_box(std::string_view, std::string_view) override {}
  void run_and_wait(std::string_view, std::string_view) override {}
  std::string get_the_printer(std::string_view) override { return {}; }
  void dll_print(const PrintJob&) override {}
  CalendarDate today() override { return base_.today(); }
  void sleep_ms(int) override {}
  void run_dialog(DialogModel& dialog) override { driver_(dialog); }
  std::string home_directory() override { return home; }

  std::string home;  // the scratch copy's

 private:
  Platform& base_;
  std::function<void(DialogModel&)> driver_;
};

// Hands the rows on, beginning the writer before the first.
class BeginOnFirstRow : public RowSink {
 public:
  BeginOnFirstRow(RowSink& inner, std::function<void()> begin) : inner_(inner), begin_(std::move(begin)) {}
  void row(Row&& r) override {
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
  bool begun_ = false;
};

// A scratch directory removed with everything in it when the export ends:
// the client's files under client/, and under home/ the statement
// configurations of the platform's home, so that the statements read what
// they would and leave their last-client file where it is thrown away.
class ScratchCopy {
 public:
  ~ScratchCopy() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool make(const std::string& parent, const std::string& client, const std::string& home, std::string& error) {
    std::string pattern = (fs::path(parent) / "ledgerly-export-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      error = "cannot make a scratch folder in " + parent + ": " + std::strerror(errno);
      return false;
    }
    dir_ = pattern;
    std::error_code ec;
    try {
      copy_files(client, home, ec);
    } catch (const fs::filesystem_error& e) {
      ec = e.code();
    }
    if (ec) {
      error = "cannot copy the client's files: " + ec.message();
      return false;
    }
    return true;
  }
  std::string client() const { return dir_ + "/client"; }
  std::string home() const { return dir_ + "/home"; }

 private:
  void copy_files(const std::string& client, const std::string& home, std::error_code& ec) {
    fs::create_directory(this->client(), ec);
    if (!ec) fs::create_directory(this->home(), ec);
    if (ec) return;
    for (const fs::directory_entry& e : fs::directory_iterator(client, ec)) {
      std::error_code kind;
      if (!e.is_regular_file(kind)) continue;
      // A file another program removes after the listing (a temporary
      // name renamed away) is one the client no longer has.
      if (!fs::copy_file(e.path(), fs::path(this->client()) / e.path().filename(), ec) &&
          ec != std::errc::no_such_file_or_directory)
        break;
      ec.clear();
    }
    if (ec) return;
    std::error_code none;  // a home without configurations is normal
    for (const fs::directory_entry& e : fs::directory_iterator(home.empty() ? "." : home, none)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file(none) && name.starts_with(kStatementConfigPrefix))
        fs::copy_file(e.path(), fs::path(this->home()) / name, none);
    }
  }

  std::string dir_;
};

ExportResult failure(ExportResult::Status status, std::string message) {
  ExportResult r;
  r.status = status;
  r.message = std::move(message);
  return r;
}

// The dialog's answers: the actions given, then OK; for the account
// detail's chain one dialog per account and an empty one that ends it.
std::vector<DialogAction> dialog_actions(const ExportRequest& request, const ReportType& type) {
  std::vector<DialogAction> actions = request.actions;
  if (!type.repeats) {
    actions.push_back({DialogAction::Kind::kOk, 0, {}});
    return actions;
  }
  for (const std::string& a : request.accounts) {
    actions.push_back({DialogAction::Kind::kType, kAccountBox, a});
    actions.push_back({DialogAction::Kind::kOk, 0, {}});
  }
  actions.push_back({DialogAction::Kind::kType, kAccountBox, {}});
  actions.push_back({DialogAction::Kind::kOk, 0, {}});
  return actions;
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The report run of an export: checks, the scratch copy, the head (the
// client's name and dates, read before the report so that a writer can
// begin before the first row), then REPORTPROC with sink taking the rows.
ExportResult run_report(Platform& platform, const ExportRequest& request, RowSink& sink,
                        const std::function<void(const ExportHead&)>& begin, std::vector<std::string>& messages) {
  const ReportType& type = find_report_type(request.code);
  if (!is_known_report_type(request.code))
    return failure(ExportResult::kUsage, "unknown report code '" + request.code + "'");
  if (!is_directory(request.client) || !host_file_size(client_path(request.client, kClientFileName)))
    return failure(ExportResult::kFailed, request.client + ": no client here (no CLIENT file)");

  ExportPlatform quiet(platform, scripted_dialog(dialog_actions(request, type)));
  ScratchCopy scratch;
  {
    // The copy is taken under the client's lock, so that it is one state
    // of the books, not half of a posting run's.
    RunContext locker(quiet);
    const ClientLock lock(locker, request.client);
    if (lock.refused()) return failure(ExportResult::kBusy, request.client + ": the client stays busy; nothing was exported");
    std::string error;
    if (!scratch.make(request.scratch_parent, request.client, platform.home_directory(), error))
      return failure(ExportResult::kFailed, error);
  }
  quiet.home = scratch.home();

  ExportHead head;
  {
    RunContext profile(quiet);
    LOADCLIENT(profile, scratch.client());
    const RunState& st = profile.state();
    head.client_name = cp437_to_utf8(st.CLIENTNAME);
    head.period_end = iso_date(st.CURDATE);
    head.fiscal_period = st.FISCALPER;
  }
  head.code = request.code;
  head.title = std::string(type.title);
  head.client_id = request.client;
  head.columns = type.columns;

  // The writer begins at the first row, or after the run: a request whose
  // dialog refused the options writes nothing at all.
  BeginOnFirstRow rows(sink, [&] { begin(head); });
  ColumnCheck checked(rows, type.columns);
  RunContext ctx(quiet);
  ctx.set_row_sink(&checked);
  std::string client = scratch.client(), mode = "S", code = request.code;
  int16_t option = 0;
  REPORTPROC(ctx, client, mode, code, option);
  for (const RunMessage& m : ctx.messages()) messages.push_back(cp437_to_utf8(m.text));
  if (mode == "X") {
    ExportResult refused = failure(ExportResult::kUsage, options_refused_message(type));
    for (const RunMessage& m : ctx.messages()) {
      std::string shown = "[" + cp437_to_utf8(m.title.empty() ? type.title : m.title) + "] " + cp437_to_utf8(m.text);
      if (refused.refusals.empty() || refused.refusals.back() != shown) refused.refusals.push_back(std::move(shown));
    }
    return refused;
  }
  if (!checked.problem().empty()) return failure(ExportResult::kFailed, "the " + request.code + " export is not whole: " + checked.problem());
  rows.begin_once();
  return {};
}

}  // namespace

ExportResult collect_export(Platform& platform, const ExportRequest& request) {
  ExportResult result;
  ExportDocument& doc = result.document;
  RowCollector rows(doc.rows);
  ExportResult run = run_report(platform, request, rows, [&doc](const ExportHead& h) { static_cast<ExportHead&>(doc) = h; },
                                doc.messages);
  if (run.status != ExportResult::kDone) return run;
  return result;
}

bool write_export_file(const std::string& path, ExportFormat format, std::span<const ExportDocument> docs,
                       std::string& error) {
  WholeFile file;
  if (!file.open(path, error)) return false;
  if (format == ExportFormat::kXlsx) {
    if (!write_xlsx(file.path_for_writer(), docs, error)) return false;
  } else {
    std::ofstream out(file.path_for_writer(), std::ios::binary | std::ios::trunc);
    std::unique_ptr<ExportWriter> writer = stream_writer(format, out);
    if (!write_documents(*writer, docs, error)) return false;
    out.close();
    if (out.fail()) {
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
  std::string error;
  ExportHead seen;  // for the result
  // The report into the writer, begun at its head and ended with its
  // messages; the document of the result once the writer has finished.
  const auto run_into = [&](ExportWriter& writer, const std::string& finish_failure) {
    ExportResult run = run_report(platform, request, writer, [&](const ExportHead& h) {
      seen = h;
      writer.begin(h);
    }, messages);
    if (run.status != ExportResult::kDone) return run;
    writer.end(messages);
    if (!writer.finish(error)) return failure(ExportResult::kFailed, finish_failure.empty() ? error : finish_failure);
    static_cast<ExportHead&>(run.document) = seen;
    run.document.messages = messages;
    return run;
  };
  if (request.output == "-") return run_into(*stream_writer(request.format, out), "cannot write to standard output");
  // The folder is checked before the report runs, so a bad one costs
  // nothing and leaves nothing.
  WholeFile file;
  if (!file.open(request.output, error)) return failure(ExportResult::kFailed, error);
  std::ofstream stream;
  std::unique_ptr<ExportWriter> writer;
  if (request.format == ExportFormat::kXlsx) {
    writer = xlsx_writer(file.path_for_writer());
  } else {
    stream.open(file.path_for_writer(), std::ios::binary | std::ios::trunc);
    writer = stream_writer(request.format, stream);
  }
  ExportResult run = run_into(*writer, {});
  if (run.status != ExportResult::kDone) return run;
  if (stream.is_open()) {
    stream.close();
    if (stream.fail()) return failure(ExportResult::kFailed, "cannot write " + request.output);
  }
  if (!file.commit(error)) return failure(ExportResult::kFailed, error);
  return run;
}

}  // namespace qlrpt
