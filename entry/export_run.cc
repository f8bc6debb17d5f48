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
#include "core/report_type.h"
#include "core/run_context.h"
#include "data/client_file.h"
#include "entry/dialog_script.h"
#include "entry/report_request.h"

namespace qlrpt {

namespace {

namespace fs = std::filesystem;

// The edit box the account detail's dialog asks for its account in.
constexpr int kAccountBox = 101;

// The platform of an export: the dialog answered by the script, every
// message kept for the document, and no viewer, printer or pause.
class ExportPlatform : public Platform {
 public:
  ExportPlatform(Platform& base, std::function<void(DialogModel&)> driver) : base_(base), driver_(std::move(driver)) {}

  void message_box(std::string_view text, std::string_view) override { messages.push_back(cp437_to_utf8(text)); }
  void run_and_wait(std::string_view) override {}
  std::string get_the_printer(std::string_view) override { return {}; }
  void dll_print(const PrintJob&) override {}
  CalendarDate today() override { return base_.today(); }
  void sleep_ms(int) override {}
  void run_dialog(DialogModel& dialog) override { driver_(dialog); }

  std::vector<std::string> messages;

 private:
  Platform& base_;
  std::function<void(DialogModel&)> driver_;
};

class RowCollector : public RowSink {
 public:
  explicit RowCollector(std::vector<Row>& rows) : rows_(rows) {}
  void row(Row&& r) override { rows_.push_back(std::move(r)); }

 private:
  std::vector<Row>& rows_;
};

// A scratch directory removed with everything in it when the export ends.
class ScratchCopy {
 public:
  ~ScratchCopy() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // The client's regular files copied into a fresh directory under parent.
  bool make(const std::string& parent, const std::string& client, std::string& error) {
    std::string pattern = (fs::path(parent) / "ledgerly-export-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      error = "cannot make a scratch folder in " + parent + ": " + std::strerror(errno);
      return false;
    }
    dir_ = pattern;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(client, ec)) {
      if (!e.is_regular_file(ec)) continue;
      if (!fs::copy_file(e.path(), fs::path(dir_) / e.path().filename(), ec)) break;
    }
    if (ec) error = "cannot copy the client's files: " + ec.message();
    return !ec;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

std::string trimmed_utf8(const std::string& cp437) { return cp437_to_utf8(cp437); }

ExportResult failure(ExportResult::Status status, std::string message) {
  ExportResult r;
  r.status = status;
  r.message = std::move(message);
  return r;
}

std::vector<DialogAction> dialog_actions(const ExportRequest& request) {
  std::vector<DialogAction> actions;
  for (const auto& [id, text] : request.typed) actions.push_back({DialogAction::Kind::kType, id, text});
  if (request.accounts.empty()) {
    actions.push_back({DialogAction::Kind::kOk, 0, {}});
    // A second dialog of the account detail's chain ends it.
    actions.push_back({DialogAction::Kind::kType, kAccountBox, {}});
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

}  // namespace

ExportResult collect_export(Platform& platform, const ExportRequest& request) {
  const ReportType& type = find_report_type(request.code);
  if (!is_known_report_type(request.code))
    return failure(ExportResult::kUsage, "unknown report code '" + request.code + "'");
  if (!is_directory(request.client) || !host_file_size(client_path(request.client, kClientFileName)))
    return failure(ExportResult::kFailed, request.client + ": no client here (no CLIENT file)");

  ExportPlatform quiet(platform, scripted_dialog(dialog_actions(request)));
  ExportResult result;
  ScratchCopy scratch;
  {
    // The copy is taken under the client's lock, so that it is one state
    // of the books, not half of a posting run's.
    RunContext locker(quiet);
    const ClientLock lock(locker, request.client);
    if (lock.refused()) return failure(ExportResult::kFailed, request.client + ": the client is busy");
    std::string error;
    if (!scratch.make(request.scratch_parent, request.client, error)) return failure(ExportResult::kFailed, error);
  }

  ExportDocument& doc = result.document;
  RowCollector rows(doc.rows);
  RunContext ctx(quiet);
  ctx.set_row_sink(&rows);
  std::string client = scratch.dir(), mode = "S", code = request.code;
  int16_t option = 0;
  REPORTPROC(ctx, client, mode, code, option);

  const RunState& st = ctx.state();
  doc.code = request.code;
  doc.title = std::string(type.title);
  doc.client_id = request.client;
  doc.client_name = trimmed_utf8(st.CLIENTNAME);
  doc.period_end = iso_date(st.CURDATE);
  doc.fiscal_period = st.FISCALPER;
  doc.columns = type.columns;
  doc.messages = std::move(quiet.messages);
  return result;
}

bool write_export_file(const std::string& path, ExportFormat format, std::span<const ExportDocument> docs,
                       std::string& error) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!is_directory(folder.string())) {
    error = folder.string() + ": no such folder";
    return false;
  }
  // A name of our own beside the target, created with the usual
  // permissions (mkstemp would make it private).
  std::string temp;
  int fd = -1;
  for (unsigned n = 0; fd < 0 && n < 100; ++n) {
    temp = (folder / ("." + target.filename().string() + ".part" + std::to_string(::getpid()) + "-" + std::to_string(n))).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  bool ok = true;
  if (format == ExportFormat::kXlsx) {
    ok = write_xlsx(temp, docs, error);
  } else {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const ExportDocument& d : docs) write_export(out, format, d);
    out.flush();
    ok = static_cast<bool>(out);
    if (!ok) error = "cannot write " + path;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

ExportResult run_export(Platform& platform, const ExportRequest& request, std::ostream& out) {
  if (request.output == "-" && request.format == ExportFormat::kXlsx)
    return failure(ExportResult::kUsage, "an XLSX workbook cannot go to standard output; name a file with -o");
  if (request.output != "-") {
    // The folder is checked before the report runs, so a bad one costs
    // nothing and leaves nothing.
    const fs::path target(request.output);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    if (!is_directory(folder)) return failure(ExportResult::kFailed, folder + ": no such folder");
    if (::access(folder.c_str(), W_OK) != 0)
      return failure(ExportResult::kFailed, "cannot write in " + folder + ": " + std::strerror(errno));
  }
  ExportResult result = collect_export(platform, request);
  if (result.status != ExportResult::kDone) return result;
  if (request.output == "-") {
    write_export(out, request.format, result.document);
    out.flush();
    if (!out) return failure(ExportResult::kFailed, "cannot write to standard output");
    return result;
  }
  std::string error;
  if (!write_export_file(request.output, request.format, std::span(&result.document, 1), error))
    return failure(ExportResult::kFailed, error);
  return result;
}

}  // namespace qlrpt
