/*
 * Runs a client's reports one after another and keeps what they produce. The free functions turn
 * option texts into formats, reports and a sorted client list, and carry results to and from JSON.
 * PackWorker::run takes the client's lock, sends each chosen report through run_report on one
 * shared PackPlatform, and passes the results to the caller's callback. run_report marks the state
 * of the client directory, runs the report, stores the captured bytes as text and PDF, writes the
 * exports from the collected rows, and lists the files that changed. A std::exception from a
 * report becomes a failed result, so the series goes on.
 */
#include "cli/pack_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "cli/exit_status.h"
#include "cli/pack_platform.h"
#include "platform/devices.h"
#include "core/client_lock.h"
#include "core/file_table.h"
#include "core/host_text.h"
#include "core/output_file.h"
#include "core/run_context.h"
#include "data/client_file.h"
#include "data/client_profile.h"
#include "output/row.h"
#include "entry/export_run.h"
#include "entry/report_request.h"
#include "output/delivery.h"
#include "output/formats.h"
#include "output/report_file.h"
#include "output/report_frame.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "data/ytd_writer.h"

namespace fs = std::filesystem;

namespace qlrpt {

namespace {

// Shared by run_report, which builds the message, and is_failure_message, which recognises it; the
// two must agree.
constexpr std::string_view kStoppedMessage = "The report stopped: ";

// The comma added at the end flushes the last item. Empty items are dropped and blanks are removed
// wherever they stand, so "text, ,pdf" gives "text" and "pdf".
std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  for (char c : list + ",") {
    if (c == ',') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else if (c != ' ') {
      item += c;
    }
  }
  return items;
}

// The last part of a path as given, without trailing separators; for "."
// or "..", the name of the folder they stand for.
std::string folder_name(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") {
    std::error_code ec;
    // In /data/acme, "." first becomes "/data/acme/.", whose last part is still "."; the canonical
    // form drops it and leaves "acme".
    name = fs::weakly_canonical(fs::absolute(path, ec), ec).filename().string();
  }
  return name;
}

// Only the presence of a size is tested, so an empty client file counts as well.
bool holds_client_file(const std::string& dir) {
  return host_file_size(client_path(dir, kClientFileName)).has_value();
}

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

// Ten times the longest clock tick named above. A larger value would only mean more files hashed.
constexpr long long kRecentNs = 100'000'000;

long long ns(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// A file that cannot be read hashes like an empty one. The values are compared only within one
// process, which is as far as std::hash promises equal results.
std::size_t content_hash(const std::string& path) {
  return std::hash<std::string>{}(read_whole_file(path).value_or(std::string()));
}

// The inode tells a file replaced by renaming from one left alone, and the change time shows a
// write whose modification time was set back. A change of permissions moves the change time too,
// and so counts as a difference.
bool same_status(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_ino == b.st_ino && ns(a.st_mtim) == ns(b.st_mtim) && ns(a.st_ctim) == ns(b.st_ctim);
}

// keep_recent is for the pass before the run; the pass after it needs no hashes, because
// rewritten() computes them on demand. A directory that cannot be opened gives no marks, and
// subdirectories are not entered.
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
    // stat follows links, so a link to a regular file is marked by its target. A file that
    // vanished since readdir is passed over.
    if (::stat(path.c_str(), &m.st) != 0 || !S_ISREG(m.st.st_mode)) continue;
    // A modification time in the future gives a negative age, which also counts as recent and so
    // leads to the stricter comparison.
    if (keep_recent && ns(now) - ns(m.st.st_mtim) < kRecentNs) m.content = content_hash(path);
    marks[name] = m;
  }
  ::closedir(d);
  return marks;
}

// Walks the marks taken after the run, so a new file is listed along with the changed ones and a
// deleted one is not. The names come out sorted, as Marks is an ordered map.
std::vector<std::string> rewritten(const std::string& dir, const Marks& before) {
  std::vector<std::string> names;
  for (const auto& [name, after] : file_marks(dir, false)) {
    const auto was = before.find(name);
    // A file written 40 ms before the run and rewritten at the same size within one tick has an
    // equal status, and only the hash tells the two apart. The contents are read again only when
    // the status matches and a hash was kept.
    const bool same = was != before.end() && same_status(was->second.st, after.st) &&
                      (!was->second.content || *was->second.content == content_hash(dir + "/" + name));
    if (!same) names.push_back(name);
  }
  return names;
}

// The export formats of one report, from the rows the run handed its
// context: the report's document, as `ledgerly export` writes it.
ExportHead export_head(Platform& platform, const PackClient& client, const ReportType& type) {
  ExportHead head;
  // The profile is loaded into a context of its own, so the report's context starts without it.
  // run_report calls this before begin_report, which clears whatever the loading left on the
  // platform.
  RunContext profile(platform);
  LOADCLIENT(profile, client.dir);
  head.client_name = cp437_to_utf8(profile.state().CLIENTNAME);
  head.period_end = iso_date(profile.state().CURDATE);
  head.fiscal_period = profile.state().FISCALPER;
  head.code = std::string(type.code);
  head.title = std::string(type.title);
  head.client_id = client.dir;
  head.columns = type.columns;
  return head;
}

// The formats that get one file per report. The workbook is not among them, because it gathers all
// of a client's reports and is written at the end of PackWorker::run.
constexpr ExportFormat kStreamFormats[] = {ExportFormat::kCsv, ExportFormat::kJson, ExportFormat::kHtml};

// Returns the address of the flag so that one mapping serves both parse_formats, which sets it,
// and wanted(), which reads it. A new export format needs a case here.
bool* export_flag(PackFormats& f, ExportFormat format) {
  switch (format) {
    case ExportFormat::kCsv: return &f.csv;
    case ExportFormat::kJson: return &f.json;
    case ExportFormat::kHtml: return &f.html;
    case ExportFormat::kXlsx: return &f.xlsx;
  }
  return &f.csv;
}

// f is a copy because export_flag needs an object it may change, while the callers hold constant
// settings.
bool wanted(PackFormats f, ExportFormat format) { return *export_flag(f, format); }

// Names, writes and removes the outputs of one report and records them in its result. It holds
// only references, so it must not outlive the report's run.
struct Outputs {
  const PackSettings& settings;
  const PackClient& client;
  ReportResult& result;

  std::string relative(std::string_view code, std::string_view ext) const {
    return client.id + "/" + std::string(code) + "." + std::string(ext);
  }

  // A failed write marks the result and lets the other formats go on. A file is listed only once
  // it has been written.
  void write(std::string_view code, std::string_view ext, std::string_view bytes) {
    const std::string rel = relative(code, ext);
    const std::string reason = write_whole_file(settings.out + "/" + rel, bytes);
    if (!reason.empty()) {
      result.status = "failed";
      result.messages.push_back("The pack could not write " + reason);
      return;
    }
    result.files.push_back(rel);
  }

  // A report that handed nothing over this time leaves no output of an
  // earlier pack behind under its name.
  void remove(std::string_view code, std::string_view ext) const {
    std::error_code ec;
    // The error is dropped on purpose: most often there is simply no earlier file to remove.
    fs::remove(settings.out + "/" + relative(code, ext), ec);
  }
};

// Several hand-offs of one report are joined in order, so the text file, the page count and the
// PDF all describe the same bytes.
void keep_hand_offs(const PackSettings& settings, const PackClient& client, const ReportType& type,
                    PackPlatform& platform, ReportResult& result) {
  const std::vector<HandOff>& hand_offs = platform.hand_offs();
  Outputs out{settings, client, result};
  std::string text;
  for (const HandOff& h : hand_offs) text += h.bytes;
  // Only the formats of this pack are cleared; with text alone, an earlier PDF stays.
  if (hand_offs.empty()) {
    if (settings.formats.text) out.remove(type.code, "txt");
    if (settings.formats.pdf) out.remove(type.code, "pdf");
    return;
  }
  const std::vector<print::Page> pages = print::read_pages(text);
  result.pages = static_cast<int>(pages.size());
  result.bytes = text.size();
  if (settings.formats.text) out.write(type.code, "txt", text);
  if (settings.formats.pdf) {
    const DeviceEntries* devices = platform.devices().entries();
    // Without the device entries their error stands in for a PDF result, so only the PDF fails and
    // the text file, written before, is kept. The options come from the first hand-off's job, also
    // when several were joined.
    const print::PdfResult pdf = devices ? devices->render_pdf(text, pdf_options_for(hand_offs.front().job, platform.environment()))
                                         : print::PdfResult{.error = platform.devices().error()};
    if (!pdf.error.empty()) {
      result.status = "failed";
      result.messages.push_back("No PDF could be made: " + pdf.error);
    } else {
      out.write(type.code, "pdf", pdf.bytes);
    }
  }
}

ReportResult run_report(PackPlatform& platform, const PackSettings& settings, const PackClient& client,
                        const ReportType& type, std::vector<ExportDocument>& sheets) {
  ReportResult result{.client = client.id, .report = std::string(type.code), .status = "ok"};
  // Skipped is a status apart from failed, and it is settled before the client directory is
  // touched.
  if (type.repeats && settings.accounts.empty()) {
    result.status = "skipped";
    result.messages.push_back("not run: the transaction detail needs --account");
    return result;
  }
  const auto start = std::chrono::steady_clock::now();
  // Taken before the profile is loaded, so that every change from here on counts as the report's.
  const Marks before = file_marks(client.dir, true);
  const bool exports = settings.formats.any_export();
  ExportDocument doc;
  // The cast assigns only the head part of doc and leaves its rows and messages alone.
  if (exports) static_cast<ExportHead&>(doc) = export_head(platform, client, type);
  // The collector fills doc.rows by reference and the check stands in front of it, so doc must
  // stay in place until the report has ended.
  RowCollector collected(doc.rows);
  ColumnCheck rows(collected, type.columns);
  RunContext ctx(platform);
  if (exports) ctx.set_row_sink(&rows);
  platform.begin_report(ctx.state(), type.repeats);
  // REPORTPROC takes these by reference and may change them: a mode that comes back as "X" means
  // that the options were refused, which is tested further down.
  std::string client_id = client.dir, mode = "P", code(type.code);
  int16_t option = 0;
  try {
    REPORTPROC(ctx, client_id, mode, code, option);
  } catch (const std::exception& e) {
    // Goes through message_box so that the text is recorded with the report's own messages and
    // reaches the exports as well as the log.
    platform.message_box(std::string(kStoppedMessage) + e.what(), "");
    result.status = "failed";
  }
  result.messages = platform.messages();
  if (const std::string warning = take_statement_config_warning(ctx); !warning.empty()) result.messages.push_back(warning);
  // From here on the status is only ever lowered to "failed", never raised again, so the order of
  // these checks does not matter. The lines added to result.messages go to the log but not into
  // the exports, which take theirs from shown().
  if (ctx.outcome().failed() || !platform.delivery_failure.empty()) result.status = "failed";
  if (mode == "X") {
    result.status = "failed";
    result.messages.push_back("not run: the report's options were refused");
  }
  if (platform.saw_failure()) result.status = "failed";
  if (!rows.problem().empty()) {
    result.status = "failed";
    result.messages.push_back("The export is not whole: " + rows.problem());
  }
  // Called for failed reports too, so whatever was handed over before the failure is kept.
  keep_hand_offs(settings, client, type, platform, result);
  if (exports) {
    Outputs out{settings, client, result};
    for (const ExportFormat format : kStreamFormats) {
      const std::string_view ext = output_format(format).extension;
      if (!wanted(settings.formats, format)) continue;
      // Options the dialog refused export nothing, as `ledgerly export`.
      if (mode == "X") {
        out.remove(type.code, ext);
        continue;
      }
      // Filled anew for each format and cleared after it; otherwise the second format would list
      // every message twice.
      for (const std::string& m : platform.shown()) doc.messages.push_back(cp437_to_utf8(m));
      std::string error;
      const std::string rel = out.relative(type.code, ext);
      if (write_export_file(settings.out + "/" + rel, format, std::span<const ExportDocument>(&doc, 1), error)) {
        result.files.push_back(rel);
      } else {
        result.status = "failed";
        result.messages.push_back("The pack could not write " + rel + ": " + error);
      }
      doc.messages.clear();
    }
    if (settings.formats.xlsx && mode != "X") {
      for (const std::string& m : platform.shown()) doc.messages.push_back(cp437_to_utf8(m));
      // doc is given away here, so this must follow the formats above, which still need its rows.
      sheets.push_back(std::move(doc));
    }
  }
  // The files are closed before the directory is compared, since a write still held back would be
  // missed.
  ctx.files().close_all();
  result.writebacks = rewritten(client.dir, before);
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  // Cuts to hundredths of a millisecond: 12345 microseconds become 1234 and then 12.34.
  result.ms = static_cast<double>(elapsed.count() / 10) / 100;
  return result;
}

}  // namespace

// One platform serves all the reports this worker runs. The pack's choices are set once here, and
// begin_report clears what each report leaves.
PackWorker::PackWorker(const PackSettings& settings) : settings_(settings), platform_(std::make_unique<PackPlatform>()) {
  platform_->settings = settings.settings;
  platform_->accounts = settings.accounts;
  platform_->print_choice = settings.print_choice;
}

// Defined here, where PackPlatform is a complete type, as deleting it requires.
PackWorker::~PackWorker() = default;

// Each name sets a flag, so repeating one does no harm. An unknown name gives back no formats at
// all and an error that lists the known ones. error is left untouched on success, so the caller
// must pass it in empty.
PackFormats parse_formats(const std::string& list, std::string& error) {
  PackFormats f;
  for (const std::string& name : split_list(list)) {
    const OutputFormat* format = output_format_named(name);
    if (!format) {
      std::string known;
      for (const OutputFormat& o : output_formats()) known.append(known.empty() ? "" : ", ").append(o.name);
      error = "--format: no format '" + name + "' (" + known + ")";
      return {};
    }
    (format->kind == OutputFormat::Kind::kText  ? f.text
     : format->kind == OutputFormat::Kind::kPdf ? f.pdf
                                                : *export_flag(f, format->export_format)) = true;
  }
  // Reached with nothing set when the list was empty or held only commas and blanks.
  if (!f.text && !f.pdf && !f.any_export()) error = "--format: no format given";
  return f;
}

// All codes are checked before any is taken. The result follows the order of report_types(), not
// of the list, and a code given twice yields one report; an empty list yields them all.
std::vector<const ReportType*> parse_reports(const std::string& list, std::string& error) {
  const std::vector<std::string> codes = split_list(list);
  for (const std::string& code : codes)
    if (!is_known_report_type(code)) {
      std::string known;
      for (const ReportType& t : report_types()) known.append(known.empty() ? "" : ", ").append(t.code);
      error = "--reports: no report '" + code + "' (" + known + ")";
      return {};
    }
  std::vector<const ReportType*> reports;
  for (const ReportType& t : report_types())
    if (codes.empty() || std::find(codes.begin(), codes.end(), t.code) != codes.end()) reports.push_back(&t);
  return reports;
}

// The keys must match those result_from_json reads, and a new field has to be added to both.
nlohmann::json to_json(const ReportResult& r) {
  return {{"client", r.client},     {"report", r.report}, {"status", r.status}, {"messages", r.messages},
          {"pages", r.pages},       {"bytes", r.bytes},   {"ms", r.ms},         {"files", r.files},
          {"writebacks", r.writebacks}};
}

// Missing keys take the defaults here. A missing status reads as "failed", so an incomplete record
// is not counted as a success. A value of the wrong type throws.
ReportResult result_from_json(const nlohmann::json& j) {
  ReportResult r;
  r.client = j.value("client", "");
  r.report = j.value("report", "");
  r.status = j.value("status", "failed");
  r.messages = j.value("messages", std::vector<std::string>{});
  r.pages = j.value("pages", 0);
  r.bytes = j.value("bytes", std::uint64_t{0});
  r.ms = j.value("ms", 0.0);
  r.files = j.value("files", std::vector<std::string>{});
  r.writebacks = j.value("writebacks", std::vector<std::string>{});
  return r;
}

// The indent of -1 keeps the record on one line. Bytes that are not valid UTF-8 would make dump
// throw; the replace handler writes U+FFFD in their place.
std::string log_line(const ReportResult& r) {
  return to_json(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Merges the named folders, the list file and the walk below root. A named or listed folder
// without a client file fails the whole call, while the walk just passes such folders by.
std::vector<PackClient> find_clients(const std::vector<std::string>& named, const std::string& root,
                                     const std::string& list_file, std::string& error) {
  std::vector<PackClient> clients;
  std::vector<std::string> given = named;
  if (!list_file.empty()) {
    std::ifstream in(list_file);
    if (!in) {
      error = "--clients-from: cannot read " + list_file;
      return {};
    }
    for (std::string line; std::getline(in, line);) {
      // Accepts lists with CRLF line ends, whose carriage return would otherwise become part of
      // the path.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) given.push_back(line);
    }
  }
  for (const std::string& dir : given) {
    if (!holds_client_file(dir)) {
      error = dir + " is not a client directory (no client file)";
      return {};
    }
    clients.push_back({folder_name(dir), dir});
  }
  if (!root.empty()) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
      error = "--all: " + root + " is not a directory";
      return {};
    }
    // The root may be a client itself. Its path relative to the root would be ".", so it takes its
    // folder name instead.
    if (holds_client_file(root)) clients.push_back({folder_name(root), root});
    // Linked directories are not followed, so a link back up ends no walk.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
      const std::string dir = it->path().string();
      // The identifier is the path below the root, such as "north/acme", so clients with equal
      // folder names in different branches stay apart.
      if (holds_client_file(dir)) clients.push_back({it->path().lexically_relative(root).string(), dir});
    }
  }
  // Sorting puts equal identifiers side by side, which the check below relies on: it looks only at
  // the last client kept.
  std::sort(clients.begin(), clients.end(), [](const PackClient& a, const PackClient& b) { return a.id < b.id; });
  // Each directory once, however it was named; two directories under one
  // identifier would write into one output folder.
  std::vector<PackClient> unique;
  std::set<std::string> seen;
  for (const PackClient& c : clients) {
    std::error_code ec;
    const std::string key = fs::weakly_canonical(c.dir, ec).string();
    // "acme", "./acme" and a link to it share one canonical path and are kept once, under the
    // identifier that sorts first. If no canonical path can be had, the path as given serves as
    // the key.
    if (!seen.insert(ec ? c.dir : key).second) continue;
    if (!unique.empty() && unique.back().id == c.id) {
      error = "two clients are named " + c.id + ": " + unique.back().dir + " and " + c.dir;
      return {};
    }
    unique.push_back(c);
  }
  if (unique.empty()) error = "no clients given";
  return unique;
}

// Reports announce failure only by the wording of a message box, so the texts are matched here. A
// message reworded where it is raised must be changed here too, or the run would pass as good.
bool is_failure_message(std::string_view m, std::string_view title) {
  // "Error 52", "ERROR 52 FOUND": the host's numbers come with a blank
  // before them where a sign would go.
  const auto numbered = [&](std::string_view before, std::string_view after) {
    // The size test asks for at least one character between the two parts, so they cannot overlap.
    // In "Error 52 encountered." the part tested is "52".
    if (!m.starts_with(before) || !m.ends_with(after) || m.size() <= before.size() + after.size()) return false;
    const std::string_view n = m.substr(before.size(), m.size() - before.size() - after.size());
    return n.find_first_not_of(" -0123456789") == std::string_view::npos;
  };
  return title.starts_with("Error") || m.ends_with(" -- Hit <RETURN> to exit ") || m.ends_with(" -- Click OK to exit ") ||
         m.starts_with(kReportFailureMessage) || m.starts_with(YtdDetailWriter::kFailureMessage) ||
         m == kControlCharacterRefusal || m == kClientLockBusyMessage || m.starts_with("Nothing was printed: ") ||
         m.starts_with(kStoppedMessage) || m.starts_with(kUnreadHandOffMessage) || m.starts_with("Invalid Client ID") ||
         m.starts_with("PRINTER ERROR") || numbered("this is error ", "") || numbered("Error ", " encountered.") ||
         numbered("ERROR ", " FOUND");
}

// The stop flag is read between reports: a running report is finished, and those after it get no
// result. done is called on the calling thread, once for each result.
void PackWorker::run(const PackClient& client, const std::function<void(const ReportResult&)>& done,
                     const volatile std::sig_atomic_t& stop) {
  const PackSettings& settings = settings_;
  PackPlatform& platform = *platform_;
  std::error_code ec;
  fs::create_directories(settings.out + "/" + client.id, ec);

  // One lock for the client's whole series, so that no other run slips in
  // between the ledger's year-to-date file and the report that reads it.
  RunContext lock_context(platform);
  // Clears the previous client's messages, so that those read after locking belong to the lock
  // alone. Pauses are real while it waits, or its retries would be used up at once.
  platform.begin_report(lock_context.state(), false);
  platform.skip_pauses = false;
  const ClientLock lock(lock_context, client.dir);
  platform.skip_pauses = true;
  // Copied, because the next begin_report clears the platform's list.
  std::vector<std::string> lock_messages = platform.messages();

  // With a workbook, each report's line waits for the next report, and the
  // last one for the workbook, which it lists.
  std::vector<ExportDocument> sheets;
  std::optional<ReportResult> held;
  // With reports A, B and C, the end of B passes on A and the end of C passes on B, while C waits
  // for the workbook. Without a workbook each result goes out at once and held stays empty.
  const auto finished = [&](ReportResult r) {
    if (!settings.formats.xlsx) return done(r);
    if (held) done(*held);
    held = std::move(r);
  };
  for (const ReportType* type : settings.reports) {
    if (stop) break;
    ReportResult result;
    // If the lock was refused no report runs, yet each gets a failed result, so that the log
    // accounts for them all.
    if (lock.refused()) {
      result = {.client = client.id, .report = std::string(type->code), .status = "failed", .messages = lock_messages};
    } else {
      result = run_report(platform, settings, client, *type, sheets);
      result.messages.insert(result.messages.begin(), lock_messages.begin(), lock_messages.end());
      // Messages from waiting for the lock go with the first report only.
      lock_messages.clear();
    }
    finished(std::move(result));
  }
  if (!held) return;
  // "north/acme" gives "north/acme/acme.xlsx". Without a slash rfind returns npos, and adding 1
  // wraps to 0, so the whole identifier is used.
  const std::string rel = client.id + "/" + client.id.substr(client.id.rfind('/') + 1) + ".xlsx";
  std::string error;
  // No report left a sheet, so the workbook of an earlier pack is removed.
  if (sheets.empty()) {
    fs::remove(settings.out + "/" + rel, ec);
  } else if (write_export_file(settings.out + "/" + rel, ExportFormat::kXlsx, sheets, error)) {
    held->files.push_back(rel);
  } else {
    // A workbook that cannot be written is charged to the last report, the only result not yet
    // passed on.
    held->status = "failed";
    held->messages.push_back("The pack could not write " + rel + ": " + error);
  }
  done(*held);
}

// The size is only a hint for the reservation; reading goes on until the end, so a file that grows
// or reports size 0 is still read in full. No value means unreadable, which an empty file is not.
std::optional<std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal can interrupt the read before any bytes arrive; that is no error, and the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// Turns the result round: an empty string means success and anything else is the reason, which
// callers put into their message.
std::string write_whole_file(const std::string& path, std::string_view bytes) {
  std::string error;
  return write_output_file(path, bytes, error) ? std::string() : error;
}

}  // namespace qlrpt
