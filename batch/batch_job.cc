/*
 * Turns the words of a batch request into the job's formats, reports and clients, and tells before
 * a run what a client folder lacks and which of its files a report will rewrite. The three parsers
 * fail by returning an empty result with the reason in error; they do not clear error on success,
 * so callers pass it in empty. Whether a client folder holds a file is asked through file_here
 * throughout, so that the search for clients and the later findings agree.
 */
#include "batch/batch_job.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "core/file_table.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "data/chart_file.h"
#include "data/client_check.h"
#include "data/client_file.h"
#include "data/client_profile.h"
#include "data/period_files.h"
#include "data/ytd_detail.h"
#include "data/ytd_writer.h"
#include "reports/balances/tax_summary.h"
#include "output/row.h"

namespace fs = std::filesystem;

namespace qlrpt {

namespace {

// The comma added at the end flushes the last item. Empty items vanish and spaces are dropped
// wherever they stand, so "tb, ,jrnl" gives "tb" and "jrnl".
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
    name = fs::weakly_canonical(fs::absolute(path, ec), ec).filename().string();
  }
  return name;
}

// With the error_code overload, a path that cannot be examined counts as not there instead of
// throwing.
bool file_here(const std::string& dir, std::string_view name) {
  std::error_code ec;
  return fs::is_regular_file(resolve_host_path(client_path(dir, name)), ec);
}

}  // namespace

BatchFormats parse_formats(const std::string& list, std::string& error) {
  BatchFormats f;
  for (const std::string& given : split_list(list)) {
    const OutputFormat* format = output_format_named(given);
    if (!format) {
      std::string known;
      for (const OutputFormat& o : output_formats()) known.append(known.empty() ? "" : ", ").append(o.name);
      error = "--format: no format '" + given + "' (" + known + ")";
      return {};
    }
    switch (format->kind) {
      case OutputFormat::Kind::kText: f.text = true; break;
      case OutputFormat::Kind::kPrinterBytes: f.prn = true; break;
      case OutputFormat::Kind::kPdf: f.pdf = true; break;
      // wants() returns a reference to the format's own flag, so the assignment sets csv, json,
      // html or xlsx in f.
      case OutputFormat::Kind::kExport: f.wants(format->export_format) = true; break;
      case OutputFormat::Kind::kJournal: f.journal = true; break;
    }
  }
  // Reached by an empty list or one of commas and spaces alone. A journal by itself is enough,
  // though it is no report file.
  if (!f.any_report_file() && !f.journal) error = "--format: no format given";
  return f;
}

std::vector<const ReportType*> parse_reports(const std::string& list, std::string& error) {
  std::vector<const ReportType*> named;
  for (const std::string& code : split_list(list)) {
    const ReportType* type = find_report_code(code);
    if (!type) {
      std::string known;
      for (const ReportType& t : report_types()) known.append(known.empty() ? "" : ", ").append(t.code);
      error = "--reports: no report '" + code + "' (" + known + ")";
      return {};
    }
    named.push_back(type);
  }
  // Walking the table rather than the names gives the table's order and drops repeats. Comparing
  // addresses works because the named rows point into that same table.
  std::vector<const ReportType*> reports;
  for (const ReportType& t : report_types())
    if (named.empty() || std::find(named.begin(), named.end(), &t) != named.end()) reports.push_back(&t);
  return reports;
}

std::vector<BatchClient> find_clients(const std::vector<std::string>& named, const std::string& root,
                                      const std::string& list_file, std::string& error) {
  std::vector<BatchClient> clients;
  std::vector<std::string> given = named;
  if (!list_file.empty()) {
    std::ifstream in(list_file);
    if (!in) {
      error = "--clients-from: cannot read " + list_file;
      return {};
    }
    for (std::string line; std::getline(in, line);) {
      // getline leaves the carriage return of a CRLF line, which would otherwise become part of
      // the folder's name.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) given.push_back(line);
    }
  }
  // A named folder without a client file is still a client of the batch:
  // it fails ("no client here") and the others run.
  for (const std::string& dir : given) clients.push_back({folder_name(dir), dir});
  if (!root.empty()) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
      error = "--all: " + root + " is not a directory";
      return {};
    }
    // The walk below yields only what lies under root, so root itself is tested here and takes its
    // folder name as identifier.
    if (file_here(root, kClientFileName)) clients.push_back({folder_name(root), root});
    // Linked directories are not followed, so a link back up ends no walk.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
      const std::string dir = it->path().string();
      // The identifier is the path below root, so with root "clients" the folder "clients/a/0417"
      // becomes "a/0417". Folders of the same name in different branches stay apart.
      if (file_here(dir, kClientFileName)) clients.push_back({it->path().lexically_relative(root).string(), dir});
    }
  }
  // Sorting puts equal identifiers side by side, which lets the loop below find a clash by looking
  // at the last kept client alone.
  std::sort(clients.begin(), clients.end(), [](const BatchClient& a, const BatchClient& b) { return a.id < b.id; });
  // Each directory once, however it was named; two directories under one
  // identifier would write into one output folder.
  std::vector<BatchClient> unique;
  std::set<std::string> seen;
  for (const BatchClient& c : clients) {
    std::error_code ec;
    const std::string key = fs::weakly_canonical(c.dir, ec).string();
    // A directory reached under two identifiers keeps the one that sorts first: named directly as
    // "0417" and found below root as "a/0417", it runs as "0417". If the path cannot be resolved,
    // its spelling serves as the key. This test comes before the clash test, so naming one folder
    // twice is no error.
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

std::string client_finding_line(const std::string& dir, const ClientFinding& finding) {
  return shown_name(dir) + "/" + cp437_to_utf8(finding_text(finding));
}

std::vector<Finding> client_findings(const std::string& dir, std::string_view code) {
  // This finding is returned alone and first; ClientRun::run looks at the front finding's reason
  // to tell that there is no client.
  if (!file_here(dir, kClientFileName))
    return {{Finding::Kind::error, Finding::Reason::no_client, dir, shown_name(dir) + ": no client here (no CLIENT file)"}};
  std::vector<Finding> found;
  for (const auto& [name, what, kind] : {std::tuple{kChartFileName, "chart of accounts", ClientFileKind::kChart},
                                         std::tuple{kTransactionFileName, "transaction file", ClientFileKind::kTransactions}})
    if ((code.empty() || report_reads(code, kind)) && !file_here(dir, name)) {
      // Drops trailing dots for display, so a name like "GLTRAN." is shown as "GLTRAN".
      const std::string shown(name.substr(0, name.find_last_not_of('.') + 1));
      found.push_back({Finding::Kind::warning, Finding::Reason::file_missing, client_path(dir, name),
                       shown_name(dir) + ": no " + what + " (" + shown + (code.empty() ? "); the reports run without it"
                                                                                      : "); the report runs without it")});
    }
  // Without a code only missing files are reported. ClientRun::run calls it this way and checks
  // the contents itself, once for all the reports.
  if (code.empty()) return found;
  for (const ClientFinding& f : findings_read_by(check_client_files(dir, code), code))
    found.push_back({Finding::Kind::warning, Finding::Reason::file_torn, client_path(dir, f.file), client_finding_line(dir, f)});
  return found;
}

std::vector<std::string> planned_writebacks(Platform& platform, const BatchJob& job, const BatchClient& client,
                                            const ReportType& type) {
  if (!file_here(client.dir, kClientFileName)) return {};
  const std::string_view code = type.code;
  // run_report skips a repeating report that has no accounts, so it will write nothing back.
  if (type.repeats && job.accounts.empty()) return {};
  std::vector<std::string> files;
  // The trial balance marks itself printed once handed to the printer,
  // which every report of the batch is.
  if (code == "JRNL" || code == "LEDG" || code == "GPA" || code == "CIP" || code == "TB")
    files.emplace_back(kControlFileName);
  // The tax summary's own file, which the batch keeps as the report's.
  if (code == "TAXSUM") files.emplace_back(kTaxSummaryFileName);
  if (code == "LEDG") {
    // A context of its own, used just to read the client's option and current period. Periods
    // outside 1 to 13 add no year-to-date file to the list.
    RunContext ctx(platform);
    LOADCLIENT(ctx, client.dir);
    const int period = ctx.state().FISCALPER;
    if (YtdDetailWriter::option_of(ctx.state().YTDOPT) != YtdDetailWriter::Option::kOff && period >= 1 && period <= 13)
      files.push_back(ytd_detail_file_name(period));
  }
  return files;
}

std::string statement_config_warning(const RunOutcome& outcome) {
  if (outcome.missing_statement_config.empty()) return {};
  std::error_code ec;
  // Made absolute first, so that even a bare file name has a parent folder to show in the warning.
  const fs::path path = fs::absolute(outcome.missing_statement_config, ec).lexically_normal();
  return "warning: no statement configuration " + path.filename().string() + " in " + path.parent_path().string() +
         " (LEDGERLY_HOME); the statements ran without its title and footers";
}

}  // namespace qlrpt
