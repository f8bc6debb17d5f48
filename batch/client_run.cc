#include "batch/client_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "batch/export_run.h"
#include "batch/headless_platform.h"
#include "batch/report_run.h"
#include "batch/whole_file.h"
#include "books/journal_run.h"
#include "platform/devices.h"
#include "platform/linux_platform.h"
#include "core/client_lock.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "data/client_check.h"
#include "data/client_profile.h"
#include "output/report_file.h"
#include "output/report_name.h"
#include "output/row.h"
#include "print/pdf_render.h"
#include "print/text_render.h"

namespace fs = std::filesystem;

namespace qlrpt {

namespace {

// The base of a worker's headless platform: the Linux platform's printer and
// PDF, its messages kept with the report's.
class BatchBase : public LinuxPlatform {
 public:
  HeadlessPlatform* shown_to = nullptr;
  void message_box(std::string_view text, std::string_view title) override {
    if (shown_to) shown_to->message_box(text, title);
  }
};

// What a run rewrote in the client directory, by file name: a file whose
// status (size, times, inode) changed. A file rewritten within the clock
// tick of its previous write keeps its times (the file times come from the
// kernel's coarse clock, a tick of at most 10 ms), so a file written within
// kRecentNs before the run is also compared by its contents. The report file
// is the run's output, not a write-back.
struct FileMark {
  struct stat st {};
  std::optional<std::size_t> content;  // for a file written just before
};
using Marks = std::map<std::string, FileMark>;

constexpr long long kRecentNs = 100'000'000;

long long ns(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

std::size_t content_hash(const std::string& path) {
  return std::hash<std::string>{}(read_whole_file(path).value_or(std::string()));
}

bool same_status(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_ino == b.st_ino && ns(a.st_mtim) == ns(b.st_mtim) && ns(a.st_ctim) == ns(b.st_ctim);
}

Marks file_marks(const std::string& dir, bool keep_recent) {
  Marks marks;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return marks;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || upper(name) == upper(std::string(kReportFileName))) continue;
    const std::string path = dir + "/" + name;
    FileMark m;
    if (::stat(path.c_str(), &m.st) != 0 || !S_ISREG(m.st.st_mode)) continue;
    if (keep_recent && ns(now) - ns(m.st.st_mtim) < kRecentNs) m.content = content_hash(path);
    marks[name] = m;
  }
  ::closedir(d);
  return marks;
}

std::vector<std::string> rewritten(const std::string& dir, const Marks& before) {
  std::vector<std::string> names;
  for (const auto& [name, after] : file_marks(dir, false)) {
    const auto was = before.find(name);
    const bool same = was != before.end() && same_status(was->second.st, after.st) &&
                      (!was->second.content || *was->second.content == content_hash(dir + "/" + name));
    if (!same) names.push_back(name);
  }
  return names;
}

constexpr ExportFormat kStreamFormats[] = {ExportFormat::kCsv, ExportFormat::kJson, ExportFormat::kHtml};

// What a report's run made of its outputs, as they are written: the files
// written, and a finding and a note for each that could not be.
struct Outputs {
  const BatchJob& job;
  const BatchClient& client;
  ReportResult& result;
  RunOutcome& outcome;

  std::string relative(std::string_view code, std::string_view ext) const {
    return client.id + "/" + report_file_stem(code, result.period) + "." + std::string(ext);
  }

  // what: the file and the reason ("PATH: reason").
  void not_written(const std::string& rel, const std::string& what) {
    const std::string text = "The pack could not write " + what;
    outcome.add({Finding::Kind::error, Finding::Reason::not_written_whole, rel, text});
    result.messages.push_back(text);
  }

  void write(std::string_view code, std::string_view ext, std::string_view bytes) {
    const std::string rel = relative(code, ext);
    if (const std::string reason = write_whole_file(job.out + "/" + rel, bytes); !reason.empty())
      return not_written(rel, reason);
    result.files.push_back(rel);
  }

  // A report that made nothing this time leaves no output of an earlier
  // pack behind under its name.
  void remove(std::string_view code, std::string_view ext) const {
    std::error_code ec;
    fs::remove(job.out + "/" + relative(code, ext), ec);
  }
};

void keep_hand_offs(LinuxPlatform& base, const HeadlessPlatform& platform, const ReportType& type, Outputs& out) {
  const BatchJob& job = out.job;
  const std::vector<HandOff>& hand_offs = platform.hand_offs();
  std::string text;
  for (const HandOff& h : hand_offs) text += h.bytes;
  if (hand_offs.empty()) {
    if (job.formats.text) out.remove(type.code, "txt");
    if (job.formats.prn) out.remove(type.code, "prn");
    if (job.formats.pdf) out.remove(type.code, "pdf");
    return;
  }
  out.result.bytes = text.size();
  // The text as `request -o FILE.txt` writes it; the printer's own bytes as
  // they were handed over.
  if (job.formats.text) out.write(type.code, "txt", print::render_text_of(text));
  if (job.formats.prn) out.write(type.code, "prn", text);
  if (job.formats.pdf) {
    const PdfEntries* pdf_module = base.devices().pdf();
    const print::PdfResult pdf = pdf_module ? pdf_module->render_pdf(text, pdf_options_for(hand_offs.front().job, base.environment()))
                                            : print::PdfResult{.error = base.devices().pdf_error()};
    if (!pdf.error.empty()) {
      const std::string message = "No PDF could be made: " + pdf.error;
      out.outcome.add({Finding::Kind::not_delivered, Finding::Reason::pdf_failed, out.relative(type.code, "pdf"), message});
      out.result.messages.push_back(message);
    } else {
      out.result.pages = pdf.sheets;
      out.write(type.code, "pdf", pdf.bytes);
    }
  }
}

// The export formats of a run: written whole, or (a run that failed, or
// whose options were refused) removed, as `ledgerly export` writes nothing
// for them.
void keep_rows(const HeadlessPlatform& platform, const ReportType& type, ExportDocument& doc, bool made,
               std::vector<ExportDocument>& sheets, Outputs& out) {
  const BatchJob& job = out.job;
  if (made)
    for (const std::string& m : platform.shown()) doc.messages.push_back(cp437_to_utf8(m));
  for (const ExportFormat format : kStreamFormats) {
    const std::string_view ext = output_format(format).extension;
    if (!job.formats.wants(format)) continue;
    if (!made) {
      out.remove(type.code, ext);
      continue;
    }
    std::string error;
    const std::string rel = out.relative(type.code, ext);
    if (write_export_file(job.out + "/" + rel, format, std::span<const ExportDocument>(&doc, 1), error))
      out.result.files.push_back(rel);
    else
      out.not_written(rel, rel + ": " + error);
  }
  if (job.formats.xlsx && made) sheets.push_back(std::move(doc));
}

std::string lines_ended_by_lf(std::string text) {
  for (std::size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, "\n");
  return text;
}

// The client as its files name it, before its reports run.
struct ClientHead {
  std::string name;    // UTF-8
  std::string period;  // of the client's report date
};

ClientHead client_head(Platform& platform, const BatchClient& client) {
  RunContext profile(platform);
  LOADCLIENT(profile, client.dir);
  return {cp437_to_utf8(trim(profile.state().CLIENTNAME)), report_period(profile.state())};
}

ReportResult blank_result(const BatchClient& client, const ClientHead& head, const ReportType& type) {
  return {.client = client.id, .folder = client.dir, .name = head.name, .period = head.period, .report = std::string(type.code)};
}

ReportResult run_report(LinuxPlatform& base, HeadlessPlatform& platform, const BatchJob& job, const BatchClient& client,
                        const ClientHead& head, const std::vector<ClientFinding>& checked, const ReportType& type,
                        std::vector<ExportDocument>& sheets) {
  ReportResult result = blank_result(client, head, type);
  if (type.repeats && job.accounts.empty()) {
    const std::string note = "not run: the transaction detail needs --account";
    result.status = ReportStatus::skipped;
    result.findings.push_back({Finding::Kind::warning, Finding::Reason::not_run, {}, note});
    result.messages.push_back(note);
    return result;
  }
  const auto start = std::chrono::steady_clock::now();
  const Marks before = file_marks(client.dir, true);
  const bool exports = job.formats.any_export();
  ExportDocument doc;
  if (exports) static_cast<ExportHead&>(doc) = export_head(platform, client.dir, type);
  RowCollector collected(doc.rows);
  ColumnCheck rows(collected, type.columns);
  RequestResult run = run_request(platform, type,
                                  {.client = client.dir, .mode = "P", .accounts = job.accounts,
                                   .rows = exports ? &rows : nullptr, .lock_wait_ms = job.lock_wait_ms});
  for (const std::string& m : run.messages) result.messages.push_back(lines_ended_by_lf(m));
  if (!run.period.empty()) result.period = run.period;
  RunOutcome& outcome = run.outcome;
  if (const std::string warning = statement_config_warning(outcome); !warning.empty()) result.messages.push_back(warning);
  if (outcome.has(Finding::Reason::options_refused)) result.messages.push_back("not run: the report's options were refused");
  if (!rows.problem().empty()) {
    const std::string text = "The export is not whole: " + rows.problem();
    outcome.add({Finding::Kind::error, Finding::Reason::row_outside_columns, {}, text});
    result.messages.push_back(text);
  }
  Outputs out{job, client, result, outcome};
  keep_hand_offs(base, platform, type, out);
  if (exports) keep_rows(platform, type, doc, !outcome.failed(), sheets, out);
  // What the check found in the files this report read: warnings, which
  // change nothing of its status or its bytes.
  for (const ClientFinding& f : findings_read_by(checked, type.code))
    outcome.add({Finding::Kind::warning, Finding::Reason::file_torn, client_path(client.dir, f.file),
                 client_finding_line(client.dir, f)});
  result.writebacks = rewritten(client.dir, before);
  result.status = report_status(outcome);
  result.findings = std::move(outcome.findings);
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  result.ms = static_cast<double>(elapsed.count() / 10) / 100;
  return result;
}

nlohmann::json finding_json(const Finding& f) {
  return {{"kind", kind_name(f.kind)}, {"reason", reason_name(f.reason)}, {"file", f.file}, {"text", f.text}};
}

// The last part of the client's identifier, which names its own files.
std::string client_leaf(const BatchClient& client) { return client.id.substr(client.id.rfind('/') + 1); }

Finding finding_from_json(const nlohmann::json& j) {
  Finding f;
  const std::string kind = j.value("kind", ""), reason = j.value("reason", "");
  for (Finding::Kind k : {Finding::Kind::error, Finding::Kind::refused, Finding::Kind::not_delivered,
                          Finding::Kind::cancelled, Finding::Kind::warning})
    if (kind_name(k) == kind) f.kind = k;
  for (Finding::Reason r : all_reasons())
    if (reason_name(r) == reason) f.reason = r;
  f.file = j.value("file", "");
  f.text = j.value("text", "");
  return f;
}

}  // namespace

ClientRun::ClientRun(const BatchJob& job) : job_(job), base_(std::make_unique<BatchBase>()) {
  platform_ = std::make_unique<HeadlessPlatform>(*base_);
  static_cast<BatchBase&>(*base_).shown_to = platform_.get();
  platform_->settings = job.settings;
  platform_->print_choice = job.print_choice;
}

ClientRun::~ClientRun() = default;

nlohmann::json to_json(const ReportResult& r) {
  nlohmann::json findings = nlohmann::json::array();
  for (const Finding& f : r.findings) findings.push_back(finding_json(f));
  return {{"client", r.client}, {"folder", r.folder}, {"name", r.name}, {"period", r.period}, {"report", r.report},
          {"status", status_name(r.status)}, {"messages", r.messages}, {"findings", findings}, {"pages", r.pages}, {"bytes", r.bytes},
          {"ms", r.ms}, {"files", r.files}, {"writebacks", r.writebacks}};
}

ReportResult result_from_json(const nlohmann::json& j) {
  ReportResult r;
  r.client = j.value("client", "");
  r.folder = j.value("folder", "");
  r.name = j.value("name", "");
  r.period = j.value("period", "");
  r.report = j.value("report", "");
  const std::string status = j.value("status", "failed");
  r.status = status == "ok" ? ReportStatus::ok : status == "skipped" ? ReportStatus::skipped : ReportStatus::failed;
  r.messages = j.value("messages", std::vector<std::string>{});
  if (const auto found = j.find("findings"); found != j.end() && found->is_array())
    for (const nlohmann::json& f : *found)
      if (f.is_object()) r.findings.push_back(finding_from_json(f));
  r.pages = j.value("pages", 0);
  r.bytes = j.value("bytes", std::uint64_t{0});
  r.ms = j.value("ms", 0.0);
  r.files = j.value("files", std::vector<std::string>{});
  r.writebacks = j.value("writebacks", std::vector<std::string>{});
  return r;
}

std::string log_line(const ReportResult& r) {
  return to_json(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// The client's books as a journal, beside its reports; run once the
// reports have let the client's lock go, as the journal takes it itself.
void write_journal_file(Platform& platform, const BatchJob& job, const BatchClient& client, ReportResult& last) {
  const std::string_view ext = job.formats.journal_format == JournalFormat::kHledger ? "journal"
                               : job.formats.journal_format == JournalFormat::kLedger ? "ledger"
                                                                                     : "beancount";
  const std::string rel = client.id + "/" + report_file_stem(client_leaf(client), last.period) + "." + std::string(ext);
  std::ostringstream unused;
  const JournalResult journal =
      run_journal(platform, {.client = client.dir, .format = job.formats.journal_format, .output = job.out + "/" + rel}, unused);
  if (journal.status == JournalResult::kDone) {
    last.files.push_back(rel);
    return;
  }
  const std::string text = "No journal was written: " + journal.message;
  last.status = ReportStatus::failed;
  last.findings.push_back({Finding::Kind::error, journal.status == JournalResult::kBusy ? Finding::Reason::busy : Finding::Reason::not_written_whole,
                           rel, text});
  last.messages.push_back(text);
}

}  // namespace

std::vector<BatchClient> clients_to_rerun(const std::string& log, const std::vector<BatchClient>& given,
                                          const std::vector<const ReportType*>& reports) {
  struct Logged {
    std::string folder;
    std::set<std::string> done;  // reports with a line that did not fail
  };
  std::map<std::string, Logged> logged;
  std::vector<std::string> order;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) continue;  // a line cut short tells nothing
    const ReportResult r = result_from_json(j);
    if (r.client.empty()) continue;
    auto [it, first] = logged.try_emplace(r.client);
    if (first) {
      order.push_back(r.client);
      it->second.folder = r.folder.empty() ? r.client : r.folder;
    }
    if (r.status != ReportStatus::failed) it->second.done.insert(r.report);
  }
  const auto again = [&](const std::string& id) {
    const auto it = logged.find(id);
    if (it == logged.end()) return true;
    return std::any_of(reports.begin(), reports.end(), [&](const ReportType* t) { return !it->second.done.count(std::string(t->code)); });
  };
  std::vector<BatchClient> clients;
  if (!given.empty()) {
    for (const BatchClient& c : given)
      if (again(c.id)) clients.push_back(c);
    return clients;
  }
  for (const std::string& id : order)
    if (again(id)) clients.push_back({id, logged[id].folder});
  std::sort(clients.begin(), clients.end(), [](const BatchClient& a, const BatchClient& b) { return a.id < b.id; });
  return clients;
}

void ClientRun::run(const BatchClient& client, const std::function<void(const ReportResult&)>& done,
                    const volatile std::sig_atomic_t& stop) {
  const BatchJob& job = job_;
  HeadlessPlatform& platform = *platform_;
  platform.stop = &stop;  // a wait for a busy client ends at an interrupt
  std::error_code ec;

  // The client's own findings (no client file; a chart or transaction file
  // missing) go with its first report; a folder without a client file fails
  // every report, and the pack goes on with the others.
  std::vector<Finding> client_notes = client_findings(client.dir);
  const bool no_client = !client_notes.empty() && client_notes.front().reason == Finding::Reason::no_client;
  const ClientHead head = no_client ? ClientHead{} : client_head(platform, client);
  // The client's files checked once, before its first report writes back.
  const std::vector<ClientFinding> checked = no_client ? std::vector<ClientFinding>{} : check_client_files(client.dir);
  if (!no_client) fs::create_directories(job.out + "/" + client.id, ec);

  // With a workbook or a journal, each report's line waits for the next
  // report, and the last one for the client's own files, which it lists.
  const bool client_files = !no_client && (job.formats.xlsx || job.formats.journal);
  std::vector<ExportDocument> sheets;
  std::optional<ReportResult> held;
  const auto finished = [&](ReportResult r) {
    if (!client_files) return done(r);
    if (held) done(*held);
    held = std::move(r);
  };
  if (no_client) {
    for (const ReportType* type : job.reports) {
      if (stop) break;
      ReportResult result = blank_result(client, head, *type);
      result.status = ReportStatus::failed;
      result.findings = client_notes;
      result.messages = {client_notes.front().text};
      finished(std::move(result));
    }
    return;
  }
  {
    // One lock for the client's whole series, so that no other run slips in
    // between the ledger's year-to-date file and the report that reads it.
    RunContext lock_context(platform);
    lock_context.set_lock_wait_ms(job.lock_wait_ms);
    platform.begin_report(lock_context.state(), {});
    platform.skip_pauses = false;
    const ClientLock lock(lock_context, client.dir);
    platform.skip_pauses = true;
    std::vector<std::string> lock_messages = platform.shown();
    for (Finding& f : lock_context.outcome().findings) client_notes.push_back(std::move(f));

    for (const ReportType* type : job.reports) {
      if (stop) break;
      ReportResult result;
      if (lock.refused()) {
        result = blank_result(client, head, *type);
        result.status = ReportStatus::failed;
        result.findings = client_notes;
        result.messages = lock_messages;
      } else {
        result = run_report(*base_, platform, job, client, head, checked, *type, sheets);
        result.messages.insert(result.messages.begin(), lock_messages.begin(), lock_messages.end());
        result.findings.insert(result.findings.begin(), client_notes.begin(), client_notes.end());
        lock_messages.clear();
        client_notes.clear();
      }
      finished(std::move(result));
    }
  }
  if (!held) return;
  if (job.formats.xlsx) {
    const std::string rel = client.id + "/" + report_file_stem(client_leaf(client), held->period) + ".xlsx";
    std::string error;
    if (sheets.empty()) {
      fs::remove(job.out + "/" + rel, ec);
    } else if (write_export_file(job.out + "/" + rel, ExportFormat::kXlsx, sheets, error)) {
      held->files.push_back(rel);
    } else {
      const std::string text = "The pack could not write " + rel + ": " + error;
      held->status = ReportStatus::failed;
      held->findings.push_back({Finding::Kind::error, Finding::Reason::not_written_whole, rel, text});
      held->messages.push_back(text);
    }
  }
  if (job.formats.journal && !stop) write_journal_file(platform, job, client, *held);
  done(*held);
}

}  // namespace qlrpt
