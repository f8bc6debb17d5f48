#include "output/export_writers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "output/html_text.h"

namespace qlrpt {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_view_literals;

// The cell's value as text: amounts and percentages with two decimals,
// text decoded from CP437.
void append_cell(std::string& out, const Row& r, const Cell& c) {
  switch (c.type) {
    case ColumnType::kAmount:
    case ColumnType::kPercent: append_decimal(out, c.number); break;
    case ColumnType::kCount: {
      char buf[24];
      out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, c.number).ptr - buf));
      break;
    }
    case ColumnType::kText:
    case ColumnType::kAccount: append_cp437_as_utf8(out, r.text(c)); break;
    case ColumnType::kDate: out += r.text(c); break;
  }
}

// Most texts are plain ASCII: they are quoted as they stand.
bool plain_ascii(std::string_view s) {
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

bool formula_start(std::string_view s) {
  if (s.empty()) return false;
  switch (s.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

// A comma, quote or line end: the field is quoted.
bool needs_quotes(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void csv_field(std::string& out, std::string_view s, CsvText text) {
  if (text == CsvText::kGuarded && formula_start(s)) {
    std::string guarded = "'";
    guarded += s;
    return csv_field(out, guarded, CsvText::kAsStored);
  }
  if (!needs_quotes(s)) {
    out += s;
    return;
  }
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A JSON string: plain ASCII quoted as it stands, anything else through
// nlohmann-json's own escaping.
void json_string(std::string& out, std::string_view s) {
  if (plain_ascii(s)) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  out += Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The field at the end of out (from start), as csv_field would write it.
void finish_csv_field(std::string& out, std::size_t start, CsvText text, std::string& scratch) {
  const std::string_view f = std::string_view(out).substr(start);
  const bool guard = text == CsvText::kGuarded && formula_start(f);
  if (!guard && !needs_quotes(f)) return;
  scratch.assign(f);
  out.resize(start);
  csv_field(out, scratch, text);
}

// The string at the end of out (from start, just past its opening quote),
// quoted as json_string would.
void finish_json_string(std::string& out, std::size_t start, std::string& scratch) {
  const std::string_view f = std::string_view(out).substr(start);
  if (plain_ascii(f)) {
    out += '"';
    return;
  }
  scratch.assign(f);
  out.resize(start - 1);
  json_string(out, scratch);
}

// The text at the end of out (from start), as append_html_text would set it.
void finish_html_text(std::string& out, std::size_t start, std::string& scratch) {
  const std::string_view f = std::string_view(out).substr(start);
  if (html_text_unchanged(f)) return;
  scratch.assign(f);
  out.resize(start);
  append_html_text(out, scratch);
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
void append_grouped(std::string& out, int64_t hundredths) {
  const uint64_t magnitude = hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
  char digits[24];
  const auto n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr - digits);
  // Laid out whole, then added in one piece.
  char buf[40];
  char* p = buf;
  if (hundredths < 0) *p++ = '-';
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0 && (n - k) % 3 == 0) *p++ = ',';
    *p++ = digits[k];
  }
  *p++ = '.';
  *p++ = static_cast<char>('0' + magnitude % 100 / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  out.append(buf, static_cast<std::size_t>(p - buf));
}

// The writers into a stream build their rows straight into one buffer and
// hand it on to the stream a quarter megabyte at a time: a file stream's
// own few kilobytes would make a system call of every few dozen rows. The
// stream's state says at the end whether everything went.
class StreamWriter : public ExportWriter {
 public:
  explicit StreamWriter(std::ostream& out) : out_(out) { pending_.reserve(kChunk + kChunk / 4); }
  // A run that ends early still leaves on the stream what it wrote.
  ~StreamWriter() override { hand_on(); }
  bool finish(std::string& error) override {
    hand_on();
    out_.flush();
    if (out_) return true;
    error = "the output could not be written";
    return false;
  }

 protected:
  void put(const std::string& s) {
    pending_ += s;
    written();
  }
  // After a row written into pending_.
  void written() {
    if (pending_.size() >= kChunk) hand_on();
  }
  void set_columns(std::span<const Column> columns) {
    columns_ = columns;
    by_column_.set_columns(columns);
  }
  // What a row writes for a column it has no cell of (absent) and before a
  // cell it has (before), column by column: a stretch of columns without
  // cells is then one piece, made here once for every stretch.
  void set_gaps(const std::vector<std::string>& absent, const std::vector<std::string>& before) {
    const std::size_t n = columns_.size();
    gaps_.assign((n + 1) * (n + 1), {});
    for (std::size_t from = 0; from <= n; ++from) {
      std::string run;
      for (std::size_t to = from; to <= n; ++to) {
        gaps_[from * (n + 1) + to] = to < n ? run + before[to] : run;
        if (to < n) run += absent[to];
      }
    }
  }
  // A row's cells into pending_, the gaps between them as set: cell(k,
  // cell) writes the cell of column k.
  template <class WriteCell>
  void write_cells(const Row& r, WriteCell cell) {
    const std::size_t n = columns_.size();
    const std::span<const Cell* const> cells = by_column_.place(r);
    std::size_t from = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!cells[k]) continue;
      pending_ += gaps_[from * (n + 1) + k];
      cell(k, *cells[k]);
      from = k + 1;
    }
    pending_ += gaps_[from * (n + 1) + n];
  }
  std::ostream& out_;
  std::string line_;
  std::string pending_;  // what is not yet on the stream
  std::string scratch_;  // a field that needs quoting or escaping
  std::span<const Column> columns_;
  CellsByColumn by_column_;
  std::vector<std::string> gaps_;  // by the columns a stretch runs from and to

 private:
  static constexpr std::size_t kChunk = std::size_t{256} << 10;
  void hand_on() {
    if (pending_.empty()) return;
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
  }
};

class CsvWriter : public StreamWriter {
 public:
  CsvWriter(std::ostream& out, CsvText text) : StreamWriter(out), text_(text) {}
  void begin(const ExportHead& head) override {
    set_columns(head.columns);
    line_ = "kind";
    for (const Column& c : columns_) line_.append(",").append(c.name);
    line_ += '\n';
    put(line_);
    set_gaps(std::vector<std::string>(columns_.size(), ","), std::vector<std::string>(columns_.size(), ","));
  }
  void write(const Row& r) override {
    std::string& out = pending_;
    out += r.kind();
    write_cells(r, [&](std::size_t, const Cell& cell) {
      const std::size_t start = out.size();
      append_cell(out, r, cell);
      if (cell.type == ColumnType::kText || cell.type == ColumnType::kAccount) finish_csv_field(out, start, text_, scratch_);
    });
    out += '\n';
    written();
  }
  void end(const std::vector<std::string>&) override {}

 private:
  CsvText text_;
};

// The document's head through nlohmann-json; each row is written as it
// comes, one object a line, so that no document is ever held whole. An
// amount is a JSON number with exactly its two decimals, written from the
// cents (a double would lose them).
class JsonWriter : public StreamWriter {
 public:
  using StreamWriter::StreamWriter;
  void begin(const ExportHead& head) override {
    set_columns(head.columns);
    Json columns = Json::array();
    for (const Column& c : head.columns) columns.push_back({{"name", c.name}, {"type", column_type_name(c.type)}});
    const Json period = {{"end", head.period_end.empty() ? Json(nullptr) : Json(head.period_end)},
                         {"fiscal_period", head.fiscal_period}};
    line_ = "{\n\t\"report\": ";
    json_string(line_, head.code);
    line_ += ",\n\t\"title\": ";
    json_string(line_, head.title);
    line_ += ",\n\t\"client\": " + Json({{"id", head.client_id}, {"name", head.client_name}}).dump(-1, ' ', false, Json::error_handler_t::replace);
    line_ += ",\n\t\"period\": " + period.dump();
    line_ += ",\n\t\"columns\": " + columns.dump();
    line_ += ",\n\t\"rows\": [";
    put(line_);
    first_ = true;
    // Each column's quoted name and ": ", after ", " but the first.
    std::vector<std::string> names;
    for (std::size_t k = 0; k < head.columns.size(); ++k) {
      std::string name = k > 0 ? ", " : "";
      json_string(name, head.columns[k].name);
      names.push_back(name + ": ");
    }
    std::vector<std::string> absent;
    for (const std::string& name : names) absent.push_back(name + "null");
    set_gaps(absent, names);
  }
  void write(const Row& r) override {
    std::string& out = pending_;
    out += first_ ? "\n\t\t{\"kind\": "sv : ",\n\t\t{\"kind\": "sv;
    first_ = false;
    json_string(out, r.kind());
    out += ", \"cells\": {"sv;
    write_cells(r, [&](std::size_t, const Cell& cell) {
      if (cell.type == ColumnType::kText || cell.type == ColumnType::kAccount || cell.type == ColumnType::kDate) {
        out += '"';
        const std::size_t start = out.size();
        append_cell(out, r, cell);
        finish_json_string(out, start, scratch_);
      } else {
        append_cell(out, r, cell);
      }
    });
    out += "}}"sv;
    written();
  }
  void end(const std::vector<std::string>& messages) override {
    line_ = first_ ? "],\n\t\"messages\": " : "\n\t],\n\t\"messages\": ";
    line_ += Json(messages).dump(-1, ' ', false, Json::error_handler_t::replace);
    line_ += "\n}\n";
    put(line_);
  }

 private:
  bool first_ = true;
};

class HtmlWriter : public StreamWriter {
 public:
  using StreamWriter::StreamWriter;
  void begin(const ExportHead& head) override {
    set_columns(head.columns);
    line_ = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    append_html_text(line_, head.title + " - " + head.client_name);
    line_ +=
        "</title>\n<style>\n"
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
    append_html_text(line_, head.title);
    line_ += "</h1>\n<p class=\"heading\">";
    append_html_text(line_, head.client_name);
    line_ += " (";
    append_html_text(line_, head.client_id);
    line_ += ")</p>\n";
    if (!head.period_end.empty()) line_ += "<p class=\"heading\">Period ending " + head.period_end + "</p>\n";
    line_ += "<table>\n<thead><tr>";
    for (const Column& c : columns_) {
      line_.append("<th class=\"").append(column_type_name(c.type)).append("\">");
      append_html_text(line_, column_heading(c.name));
      line_ += "</th>";
    }
    line_ += "</tr></thead>\n<tbody>\n";
    put(line_);
    opening_.clear();
    opening_negative_.clear();
    for (const Column& c : columns_) {
      opening_.push_back("<td class=\"" + std::string(column_type_name(c.type)) + "\">");
      opening_negative_.push_back("<td class=\"" + std::string(column_type_name(c.type)) + " negative\">");
    }
    std::vector<std::string> absent;
    for (const std::string& o : opening_) absent.push_back(o + "</td>");
    set_gaps(absent, std::vector<std::string>(columns_.size()));
  }
  void write(const Row& r) override {
    std::string& out = pending_;
    out += is_total_kind(r.kind()) ? "<tr class=\"total\">"sv : r.kind() == "heading" ? "<tr class=\"heading\">"sv : "<tr class=\"line\">"sv;
    write_cells(r, [&](std::size_t k, const Cell& cell) {
      const bool negative = cell.type == ColumnType::kAmount && cell.number < 0;
      out += negative ? opening_negative_[k] : opening_[k];
      if (cell.type == ColumnType::kAmount) {
        append_grouped(out, cell.number);
      } else {
        const std::size_t start = out.size();
        append_cell(out, r, cell);
        finish_html_text(out, start, scratch_);
      }
      out += "</td>"sv;
    });
    out += "</tr>\n"sv;
    written();
  }
  void end(const std::vector<std::string>& messages) override {
    line_ = "</tbody>\n</table>\n";
    if (!messages.empty()) {
      line_ += "<ul class=\"messages\">\n";
      for (const std::string& m : messages) {
        line_ += "<li>";
        append_html_text(line_, m);
        line_ += "</li>\n";
      }
      line_ += "</ul>\n";
    }
    line_ += "</body>\n</html>\n";
    put(line_);
  }

 private:
  // Each column's opening cell tag, by its type: "<td class=\"amount\">".
  std::vector<std::string> opening_, opening_negative_;
};

}  // namespace

std::unique_ptr<ExportWriter> stream_writer(ExportFormat format, std::ostream& out, CsvText csv_text) {
  switch (format) {
    case ExportFormat::kCsv: return std::make_unique<CsvWriter>(out, csv_text);
    case ExportFormat::kJson: return std::make_unique<JsonWriter>(out);
    case ExportFormat::kHtml: return std::make_unique<HtmlWriter>(out);
    case ExportFormat::kXlsx: break;
  }
  return nullptr;
}

bool write_documents(ExportWriter& writer, std::span<const ExportDocument> docs, std::string& error) {
  for (const ExportDocument& d : docs) {
    writer.begin(d);
    for (const Row& r : d.rows) writer.write(r);
    writer.end(d.messages);
  }
  return writer.finish(error);
}

void write_export(std::ostream& out, ExportFormat format, const ExportDocument& doc) {
  std::unique_ptr<ExportWriter> writer = stream_writer(format, out);
  std::string error;
  if (writer) (void)write_documents(*writer, std::span(&doc, 1), error);
}

void write_csv(std::ostream& out, const ExportDocument& doc) { write_export(out, ExportFormat::kCsv, doc); }
void write_json(std::ostream& out, const ExportDocument& doc) { write_export(out, ExportFormat::kJson, doc); }
void write_html(std::ostream& out, const ExportDocument& doc) { write_export(out, ExportFormat::kHtml, doc); }

bool write_xlsx(const std::string& path, std::span<const ExportDocument> sheets, std::string& error) {
  return write_documents(*xlsx_writer(path), sheets, error);
}

}  // namespace qlrpt
