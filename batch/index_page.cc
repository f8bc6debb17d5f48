#include "batch/index_page.h"

#include <cstdio>

#include "core/host_text.h"
#include "output/html_text.h"

namespace qlrpt {

namespace {

// A link to a file below the page's own directory, each path segment
// percent-encoded where it must be.
std::string href(std::string_view path) {
  std::string h;
  static const char* hex = "0123456789ABCDEF";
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
  std::snprintf(buf, sizeof buf, s < 10 ? "%.2f s" : "%.1f s", s);
  return buf;
}

const ReportResult* find(const std::vector<ReportResult>& row, std::string_view code) {
  for (const ReportResult& r : row)
    if (r.report == code) return &r;
  return nullptr;
}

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
td a{margin-right:6px}
.msg{display:block;max-width:26em;font-size:12px;color:#8a1c12}
.note{display:block;max-width:26em;font-size:12px;color:#555}
)";

std::string unlogged_list(const PackTotals& t) {
  std::string list;
  for (const std::string& r : t.unlogged) list += (list.empty() ? "" : ", ") + r;
  return list;
}

}  // namespace

PackTotals pack_totals(const std::vector<std::vector<ReportResult>>& results, double seconds, bool interrupted) {
  PackTotals t;
  t.clients = results.size();
  t.seconds = seconds;
  t.interrupted = interrupted;
  for (const auto& row : results)
    for (const ReportResult& r : row) {
      ++t.reports;
      if (r.status == ReportStatus::failed) ++t.failed;
      if (r.status == ReportStatus::skipped) ++t.skipped;
    }
  return t;
}

void write_summary(std::ostream& out, const PackTotals& t) {
  char line[128];
  std::snprintf(line, sizeof line, "clients   %zu\nreports   %zu\nfailures  %zu\nskipped   %zu\ntime      %s\n", t.clients,
                t.reports, t.failed, t.skipped, seconds_text(t.seconds).c_str());
  out << line;
  if (t.interrupted) out << "interrupted: the reports not yet started were not run\n";
  if (!t.unlogged.empty()) out << "not in the run log: " << unlogged_list(t) << "\n";
}

std::string index_page(const std::vector<BatchClient>& clients, const std::vector<const ReportType*>& reports,
                       const std::vector<std::vector<ReportResult>>& results, const PackTotals& t) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Month-end pack</title>\n<style>";
  h += kStyle;
  h += "</style></head><body>\n<h1>Month-end pack</h1>\n<div class=\"totals\">";
  const auto total = [&](std::string_view label, const std::string& value) {
    h += "<div><b>" + value + "</b>" + std::string(label) + "</div>";
  };
  total("clients", std::to_string(t.clients));
  total("reports", std::to_string(t.reports));
  total("failures", std::to_string(t.failed));
  total("skipped", std::to_string(t.skipped));
  total("time", seconds_text(t.seconds));
  if (t.interrupted) total("", "interrupted");
  h += "</div>\n";
  if (!t.unlogged.empty()) h += "<p class=\"msg\">The run log pack.jsonl could not record: " + html_text(unlogged_list(t)) + "</p>\n";
  h += "<table>\n<tr><th>client</th>";
  for (const ReportType* type : reports) h += "<th>" + html_text(type->code) + "</th>";
  h += "</tr>\n";
  for (std::size_t i = 0; i < clients.size(); ++i) {
    h += "<tr><th>" + html_text(shown_name(clients[i].id)) + "</th>";
    for (const ReportType* type : reports) {
      const ReportResult* r = i < results.size() ? find(results[i], type->code) : nullptr;
      if (!r) {
        h += "<td class=\"none\"><span class=\"st\">not run</span></td>";
        continue;
      }
      const std::string status(status_name(r->status));
      h += "<td class=\"" + html_text(status) + "\"><span class=\"st\">" + html_text(status) + "</span>";
      for (const std::string& f : r->files) {
        const std::size_t dot = f.rfind('.');
        h += "<a href=\"" + href(f) + "\">" + html_text(dot == std::string::npos ? f : f.substr(dot + 1)) + "</a>";
      }
      if (r->status == ReportStatus::ok && r->files.empty()) h += "<span class=\"note\">nothing printed</span>";
      if (r->status != ReportStatus::ok || r->files.empty())
        for (const std::string& m : r->messages)
          h += std::string(r->status == ReportStatus::failed ? "<span class=\"msg\">" : "<span class=\"note\">") + html_text(m) + "</span>";
      h += "</td>";
    }
    h += "</tr>\n";
  }
  h += "</table>\n</body></html>\n";
  return h;
}

}  // namespace qlrpt
