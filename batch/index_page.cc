/*
 * Turns the results of a batch into counts, a text summary and an HTML page. pack_totals does the
 * counting; write_summary and index_page print its PackTotals, and index_page also walks the
 * results again to build its table. Row i of results belongs to clients[i], and results may be
 * shorter than clients: a client without a row counts as one whose reports were not run. Names,
 * messages and other text reach the markup through html_text, file paths and row anchors through
 * href.
 */
#include "batch/index_page.h"

#include <algorithm>
#include <cstdio>

#include "core/host_text.h"
#include "output/html_text.h"
#include "output/report_name.h"

namespace qlrpt {

namespace {

// A link to a file below the page's own directory, each path segment
// percent-encoded where it must be.
std::string href(std::string_view path) {
  std::string h;
  static const char* hex = "0123456789ABCDEF";
  // The bytes are taken as unsigned: isalnum is undefined for a negative char, and the two shifts
  // below need 0 to 255 to index hex. A space (0x20) becomes %20, and a two-byte UTF-8 letter
  // becomes two escapes.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      h += static_cast<char>(c);
    } else {
      h += '%';
      h += hex[c >> 4];
      h += hex[c & 15];
    }
  }
  return h;
}

std::string seconds_text(double s) {
  char buf[32];
  // The format is picked before rounding: 9.5 gives "9.50 s", 75.26 gives "75.3 s", and 9.996
  // still gives "10.00 s".
  std::snprintf(buf, sizeof buf, s < 10 ? "%.2f s" : "%.1f s", s);
  return buf;
}

std::string extension_of(const std::string& f) {
  const std::size_t dot = f.rfind('.');
  // Without a dot the whole path is returned, so the link made from it never has an empty label.
  return dot == std::string::npos ? f : f.substr(dot + 1);
}

// A file of the report itself (CLIENT/CODE-YYYY-MM.ext), not one of the
// client's own that its line lists (the workbook, the journal).
bool is_report_file(const ReportResult& r, const std::string& f) {
  const std::size_t slash = f.rfind('/');
  // The dot added to the stem makes it match as a whole name: a stem CODE-2024-01 takes
  // CODE-2024-01.pdf but not CODE-2024-01b.pdf.
  return f.substr(slash == std::string::npos ? 0 : slash + 1).starts_with(report_file_stem(r.report, r.period) + ".");
}

// The pointer goes into row and is good only while row is unchanged. Null means the report left no
// result, which index_page shows as "not run".
const ReportResult* find(const std::vector<ReportResult>& row, std::string_view code) {
  for (const ReportResult& r : row)
    if (r.report == code) return &r;
  return nullptr;
}

// The class names here are the ones index_page writes into its tags, so a rename has to be made in
// both places.
constexpr const char* kStyle = R"(body{font:14px/1.4 system-ui,sans-serif;margin:24px;color:#1b1b1b;background:#fff}
h1{font-size:20px;margin:0 0 12px}
.totals{display:flex;gap:24px;margin:0 0 16px;padding:12px 16px;background:#f2f4f7;border-radius:6px}
.totals b{display:block;font-size:22px}
table{border-collapse:collapse}
th,td{border:1px solid #c9ced6;padding:6px 10px;vertical-align:top;text-align:left}
th{background:#e6e9ee}
td.ok{background:#e7f5e9}
td.failed{background:#fde5e3}
td.skipped,td.none{background:#f4f4f4;color:#666}
.st{font-weight:600;display:block}
td a,th a{margin-right:6px}
p.run{margin:0 0 12px;color:#444}
p.failed-list{margin:0 0 16px;padding:8px 12px;background:#fde5e3;border-left:4px solid #d93025;font-weight:600}
tr.failed th.client{background:#fde5e3;border-left:4px solid #d93025}
th.client{min-width:11em}
th.client .id{display:block}
th.client .name,th.client .period{display:block;font-weight:400;font-size:12px;color:#333}
.badge{display:inline-block;margin:2px 0;padding:0 6px;border-radius:3px;background:#b3261e;color:#fff;font-size:12px}
.warn{display:block;max-width:16em;font-size:12px;color:#7a4b00;overflow-wrap:anywhere}
.msg{display:block;max-width:26em;font-size:12px;color:#8a1c12}
.note{display:block;max-width:26em;font-size:12px;color:#555}
)";

std::string unlogged_list(const PackTotals& t) {
  std::string list;
  for (const std::string& r : t.unlogged) list += (list.empty() ? "" : ", ") + r;
  return list;
}

}  // namespace

// With 4 reports per client and rows of 4, 2 and 0 results, reports is 6 and not_run is 0 + 2 + 4
// = 6. Skipped and failed results count in reports too. unlogged is not filled here; it must be
// set on the returned totals before they are printed.
PackTotals pack_totals(const std::vector<BatchClient>& clients, std::size_t reports_per_client,
                       const std::vector<std::vector<ReportResult>>& results, double seconds, bool interrupted) {
  PackTotals t;
  t.clients = clients.size();
  t.seconds = seconds;
  t.interrupted = interrupted;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    const std::vector<ReportResult> none;
    const std::vector<ReportResult>& row = i < results.size() ? results[i] : none;
    bool failed = false;
    for (const ReportResult& r : row) {
      ++t.reports;
      failed = failed || r.status == ReportStatus::failed;
      t.failed += r.status == ReportStatus::failed;
      t.skipped += r.status == ReportStatus::skipped;
    }
    // The test keeps the unsigned subtraction from wrapping when a row holds more results than
    // expected.
    if (row.size() < reports_per_client) t.not_run += reports_per_client - row.size();
    if (failed) t.failed_clients.push_back(clients[i].id);
  }
  return t;
}

void write_summary(std::ostream& out, const PackTotals& t) {
  char line[160];
  // The labels and line ends take 66 of the 160 bytes, which leaves 93 for the values; another
  // line here needs a larger buffer, as snprintf cuts what does not fit.
  std::snprintf(line, sizeof line, "clients   %zu\nreports   %zu\nfailures  %zu\nskipped   %zu\nnot run   %zu\ntime      %s\n",
                t.clients, t.reports, t.failed, t.skipped, t.not_run, seconds_text(t.seconds).c_str());
  out << line;
  if (!t.failed_clients.empty()) {
    out << "failed   ";
    for (const std::string& id : t.failed_clients) out << " " << shown_name(id);
    out << '\n';
  }
  if (t.interrupted) out << "interrupted: the reports not yet started were not run\n";
  if (!t.unlogged.empty()) out << "not in the run log: " << unlogged_list(t) << "\n";
}

std::string index_page(const std::vector<BatchClient>& clients, const std::vector<const ReportType*>& reports,
                       const std::vector<std::vector<ReportResult>>& results, const PackTotals& t,
                       const PackRunInfo& info) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Month-end pack</title>\n<style>";
  h += kStyle;
  h += "</style></head><body>\n<h1>Month-end pack</h1>\n<p class=\"run\">Run on " + html_text(info.date) + ": " +
       html_text(info.options) + "</p>\n<div class=\"totals\">";
  // Neither argument is escaped, so pass only fixed text and formatted numbers.
  const auto total = [&](std::string_view label, const std::string& value) {
    h += "<div><b>" + value + "</b>" + std::string(label) + "</div>";
  };
  total("clients", std::to_string(t.clients));
  total("reports", std::to_string(t.reports));
  total("failures", std::to_string(t.failed));
  total("skipped", std::to_string(t.skipped));
  total("not run", std::to_string(t.not_run));
  total("time", seconds_text(t.seconds));
  if (t.interrupted) total("", "interrupted");
  h += "</div>\n";
  if (!t.failed_clients.empty()) {
    h += "<p class=\"failed-list\">Failed:";
    // The link target and the row's id further down are both built with href("c-" + id); they have
    // to stay the same text for the jump to work.
    for (const std::string& id : t.failed_clients) h += " <a href=\"#" + href("c-" + id) + "\">" + html_text(shown_name(id)) + "</a>";
    h += "</p>\n";
  }
  if (!t.unlogged.empty()) h += "<p class=\"msg\">The run log pack.jsonl could not record: " + html_text(unlogged_list(t)) + "</p>\n";
  h += "<table>\n<tr><th>client</th>";
  for (const ReportType* type : reports) h += "<th>" + html_text(type->code) + "</th>";
  h += "</tr>\n";

  // The clients with a failure first, each part in the job's order.
  const std::vector<ReportResult> none;
  // Returns a reference, so the empty row it falls back on is declared outside the lambda and
  // outlives its calls.
  const auto row_of = [&](std::size_t i) -> const std::vector<ReportResult>& { return i < results.size() ? results[i] : none; };
  const auto failed = [&](std::size_t i) {
    return std::any_of(row_of(i).begin(), row_of(i).end(), [](const ReportResult& r) { return r.status == ReportStatus::failed; });
  };
  std::vector<std::size_t> order(clients.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indexes are moved, not clients, because clients and results are matched by position. With
  // failures in clients 1 and 3 of 0 to 3, the order becomes 1, 3, 0, 2.
  std::stable_partition(order.begin(), order.end(), failed);

  for (const std::size_t i : order) {
    const std::vector<ReportResult>& row = row_of(i);
    const bool row_failed = failed(i);
    h += std::string("<tr") + (row_failed ? " class=\"failed\"" : "") + " id=\"" + html_text(href("c-" + clients[i].id)) +
         "\"><th class=\"client\"><span class=\"id\">" + html_text(shown_name(clients[i].id)) + "</span>";
    if (row_failed) h += "<span class=\"badge\">failed</span>";
    // A report that stopped early may have neither name nor period, so the first result with
    // either one speaks for the client.
    const auto named = std::find_if(row.begin(), row.end(), [](const ReportResult& r) { return !r.name.empty() || !r.period.empty(); });
    const ReportResult* any = named == row.end() ? nullptr : &*named;
    if (any && !any->name.empty()) h += "<span class=\"name\">" + html_text(any->name) + "</span>";
    if (any && !any->period.empty()) h += "<span class=\"period\">" + html_text(any->period) + "</span>";
    // The client's own files (the workbook, the journal) in its own cell.
    for (const ReportResult& r : row)
      for (const std::string& f : r.files)
        if (!is_report_file(r, f)) h += "<a href=\"" + href(f) + "\">" + html_text(extension_of(f)) + "</a>";
    h += "</th>";
    for (const ReportType* type : reports) {
      // Looked up by code, not by position, so a short row still puts each result under its own
      // heading.
      const ReportResult* r = find(row, type->code);
      if (!r) {
        h += "<td class=\"none\"><span class=\"st\">not run</span></td>";
        continue;
      }
      const std::string status(status_name(r->status));
      // The status name doubles as the cell's class, which is how kStyle colours it.
      h += "<td class=\"" + html_text(status) + "\"><span class=\"st\">" + html_text(status) + "</span>";
      bool linked = false;
      for (const std::string& f : r->files)
        if (is_report_file(*r, f)) {
          h += "<a href=\"" + href(f) + "\">" + html_text(extension_of(f)) + "</a>";
          linked = true;
        }
      if (r->status == ReportStatus::ok && !linked) h += "<span class=\"note\">nothing printed</span>";
      // Messages are left out only for a report that is ok and has a file to open. An ok report
      // without one shows them as notes after "nothing printed".
      if (r->status != ReportStatus::ok || !linked)
        for (const std::string& m : r->messages)
          h += std::string(r->status == ReportStatus::failed ? "<span class=\"msg\">" : "<span class=\"note\">") + html_text(m) + "</span>";
      // Findings with another reason get no warning line in the cell.
      for (const Finding& f : r->findings)
        if (f.reason == Finding::Reason::file_torn) h += "<span class=\"warn\">" + html_text(f.text) + "</span>";
      h += "</td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n</body></html>\n";
  return h;
}

}  // namespace qlrpt
