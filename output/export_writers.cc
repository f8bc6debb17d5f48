#include "output/export_writers.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace qlrpt {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The cell's value as text: amounts and percentages with two decimals,
// text decoded from CP437.
std::string cell_text(const Cell& c) {
  switch (c.type) {
    case ColumnType::kAmount:
    case ColumnType::kPercent: return decimal_text(c.number);
    case ColumnType::kCount: return std::to_string(c.number);
    case ColumnType::kText:
    case ColumnType::kAccount: return cp437_to_utf8(c.text);
    case ColumnType::kDate: return c.text;
  }
  return {};
}

void csv_field(std::ostream& out, std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
    out << s;
    return;
  }
  out << '"';
  for (char c : s) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

// nlohmann-json writes doubles in their shortest form; an amount is to show
// its two decimals, so it goes in as a marked string and the marks and
// quotes come off after the dump. No text of the document can hold the
// mark: control bytes in the client's texts are blanks by then.
constexpr std::string_view kNumberMark = "\x01";
constexpr std::string_view kDumpedMark = "\"\\u0001";

std::string unmark_numbers(std::string dumped) {
  std::string out;
  out.reserve(dumped.size());
  std::size_t at = 0;
  for (std::size_t m; (m = dumped.find(kDumpedMark, at)) != std::string::npos;) {
    out.append(dumped, at, m - at);
    const std::size_t start = m + kDumpedMark.size();
    const std::size_t end = dumped.find('"', start);
    out.append(dumped, start, end - start);
    at = end + 1;
  }
  out.append(dumped, at);
  return out;
}

nlohmann::ordered_json json_cell(const Cell* c) {
  if (!c) return nullptr;
  switch (c->type) {
    case ColumnType::kAmount:
    case ColumnType::kPercent: return std::string(kNumberMark) + decimal_text(c->number);
    case ColumnType::kCount: return c->number;
    default: return cell_text(*c);
  }
}

void html_text(std::ostream& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&': out << "&amp;"; break;
      case '<': out << "&lt;"; break;
      case '>': out << "&gt;"; break;
      case '"': out << "&quot;"; break;
      default: out << c;
    }
  }
}

// "ledger_debit" as "Ledger debit": the page is read by people.
std::string column_heading(std::string_view name) {
  std::string h(name);
  std::replace(h.begin(), h.end(), '_', ' ');
  if (h == "ytd" || h.starts_with("ytd ")) h.replace(0, 3, "YTD");
  if (!h.empty()) h[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(h[0])));
  return h;
}

bool is_total_kind(std::string_view kind) { return kind.find("total") != std::string_view::npos || kind == "income_summary"; }

// 1234567.5 as "1,234,567.50", a negative with its "-".
std::string grouped(int64_t hundredths) {
  std::string plain = decimal_text(hundredths);
  const bool negative = plain[0] == '-';
  std::string digits = plain.substr(negative ? 1 : 0, plain.size() - (negative ? 1 : 0) - 3);
  std::string out;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return (negative ? "-" : "") + out + plain.substr(plain.size() - 3);
}

}  // namespace

std::optional<ExportFormat> parse_export_format(std::string_view name) {
  const std::string n = lower(name);
  if (n == "csv") return ExportFormat::kCsv;
  if (n == "json") return ExportFormat::kJson;
  if (n == "xlsx") return ExportFormat::kXlsx;
  if (n == "html") return ExportFormat::kHtml;
  return std::nullopt;
}

std::optional<ExportFormat> format_of_path(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  return parse_export_format(path.substr(dot + 1));
}

void write_csv(std::ostream& out, const ExportDocument& doc) {
  out << "kind";
  for (const Column& c : doc.columns) out << ',' << c.name;
  out << '\n';
  for (const Row& r : doc.rows) {
    out << r.kind();
    for (const Column& c : doc.columns) {
      out << ',';
      if (const Cell* cell = r.find(c.name)) csv_field(out, cell_text(*cell));
    }
    out << '\n';
  }
}

void write_json(std::ostream& out, const ExportDocument& doc) {
  nlohmann::ordered_json j;
  j["report"] = doc.code;
  j["title"] = doc.title;
  j["client"] = {{"id", doc.client_id}, {"name", doc.client_name}};
  nlohmann::ordered_json period = nlohmann::ordered_json::object();
  period["end"] = doc.period_end.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(doc.period_end);
  period["fiscal_period"] = doc.fiscal_period;
  j["period"] = period;
  nlohmann::ordered_json columns = nlohmann::ordered_json::array();
  for (const Column& c : doc.columns) columns.push_back({{"name", c.name}, {"type", column_type_name(c.type)}});
  j["columns"] = columns;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const Row& r : doc.rows) {
    nlohmann::ordered_json cells = nlohmann::ordered_json::object();
    for (const Column& c : doc.columns) cells[std::string(c.name)] = json_cell(r.find(c.name));
    rows.push_back({{"kind", r.kind()}, {"cells", std::move(cells)}});
  }
  j["rows"] = std::move(rows);
  j["messages"] = doc.messages;
  // Texts that are not valid UTF-8 cannot occur (every text is decoded
  // from CP437), but a replacement beats an exception.
  out << unmark_numbers(j.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace)) << '\n';
}

void write_html(std::ostream& out, const ExportDocument& doc) {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  html_text(out, doc.title + " - " + doc.client_name);
  out << "</title>\n<style>\n"
         "body { font-family: \"DejaVu Sans\", Arial, sans-serif; font-size: 13px; margin: 2em; color: #111; }\n"
         "h1 { font-size: 1.4em; margin: 0; }\n"
         "p.heading { margin: 0.2em 0; }\n"
         "table { border-collapse: collapse; margin-top: 1em; }\n"
         "th, td { padding: 0.15em 0.6em; border-bottom: 1px solid #ddd; white-space: nowrap; }\n"
         "th { text-align: left; border-bottom: 2px solid #333; background: #f2f2f2; }\n"
         "td.amount, td.percent, td.count, th.amount, th.percent, th.count { text-align: right; "
         "font-variant-numeric: tabular-nums; }\n"
         "td.negative { color: #b00; }\n"
         "tr.total td { font-weight: bold; border-top: 1px solid #333; }\n"
         "tr.heading td { font-weight: bold; background: #fafafa; }\n"
         "ul.messages { color: #b00; }\n"
         "@media print {\n"
         "  @page { size: landscape; margin: 1cm; }\n"
         "  body { margin: 0; font-size: 8pt; }\n"
         "  table { width: 100%; }\n"
         "  th, td { padding: 0.05em 0.3em; white-space: normal; }\n"
         "  tr { page-break-inside: avoid; }\n"
         "}\n"
         "</style>\n</head>\n<body>\n<h1>";
  html_text(out, doc.title);
  out << "</h1>\n<p class=\"heading\">";
  html_text(out, doc.client_name);
  out << " (";
  html_text(out, doc.client_id);
  out << ")</p>\n";
  if (!doc.period_end.empty()) out << "<p class=\"heading\">Period ending " << doc.period_end << "</p>\n";
  if (!doc.messages.empty()) {
    out << "<ul class=\"messages\">\n";
    for (const std::string& m : doc.messages) {
      out << "<li>";
      html_text(out, m);
      out << "</li>\n";
    }
    out << "</ul>\n";
  }
  out << "<table>\n<thead><tr>";
  for (const Column& c : doc.columns) {
    out << "<th class=\"" << column_type_name(c.type) << "\">";
    html_text(out, column_heading(c.name));
    out << "</th>";
  }
  out << "</tr></thead>\n<tbody>\n";
  for (const Row& r : doc.rows) {
    out << "<tr class=\"" << (is_total_kind(r.kind()) ? "total" : r.kind() == "heading" ? "heading" : "line") << "\">";
    for (const Column& c : doc.columns) {
      const Cell* cell = r.find(c.name);
      out << "<td class=\"" << column_type_name(c.type);
      if (cell && (cell->type == ColumnType::kAmount) && cell->number < 0) out << " negative";
      out << "\">";
      if (cell) {
        if (cell->type == ColumnType::kAmount)
          out << grouped(cell->number);
        else
          html_text(out, cell_text(*cell));
      }
      out << "</td>";
    }
    out << "</tr>\n";
  }
  out << "</tbody>\n</table>\n</body>\n</html>\n";
}

void write_export(std::ostream& out, ExportFormat format, const ExportDocument& doc) {
  switch (format) {
    case ExportFormat::kCsv: write_csv(out, doc); break;
    case ExportFormat::kJson: write_json(out, doc); break;
    case ExportFormat::kHtml: write_html(out, doc); break;
    case ExportFormat::kXlsx: break;
  }
}

}  // namespace qlrpt
