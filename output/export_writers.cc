#include "output/export_writers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "output/html_text.h"

namespace qlrpt {

namespace {

using Json = nlohmann::ordered_json;

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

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

std::string cell_text(const Row& r, const Cell& c) {
  std::string s;
  append_cell(s, r, c);
  return s;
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
  return !s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos;
}

void csv_field(std::string& out, std::string_view s, CsvText text) {
  if (text == CsvText::kGuarded && formula_start(s)) {
    std::string guarded = "'";
    guarded += s;
    return csv_field(out, guarded, CsvText::kAsStored);
  }
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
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
  const std::string plain = decimal_text(hundredths);
  const bool negative = plain[0] == '-';
  const std::string digits = plain.substr(negative ? 1 : 0, plain.size() - (negative ? 1 : 0) - 3);
  std::string out;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return (negative ? "-" : "") + out + plain.substr(plain.size() - 3);
}

// The writers into a stream build each row in one buffer and hand the rows
// on to the stream a quarter megabyte at a time: a file stream's own few
// kilobytes would make a system call of every few dozen rows. The stream's
// state says at the end whether everything went.
class StreamWriter : public ExportWriter {
 public:
  explicit StreamWriter(std::ostream& out) : out_(out) { pending_.reserve(kChunk); }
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
    if (pending_.size() >= kChunk) hand_on();
  }
  void set_columns(std::span<const Column> columns) {
    columns_ = columns;
    by_column_.set_columns(columns);
  }
  std::ostream& out_;
  std::string line_;
  std::span<const Column> columns_;
  CellsByColumn by_column_;

 private:
  static constexpr std::size_t kChunk = std::size_t{256} << 10;
  void hand_on() {
    if (pending_.empty()) return;
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
  }
  std::string pending_;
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
  }
  void write(const Row& r) override {
    line_.assign(r.kind());
    for (const Cell* cell : by_column_.place(r)) {
      line_ += ',';
      if (cell) {
        if (cell->type == ColumnType::kText || cell->type == ColumnType::kAccount) {
          field_.clear();
          append_cell(field_, r, *cell);
          csv_field(line_, field_, text_);
        } else {
          append_cell(line_, r, *cell);
        }
      }
    }
    line_ += '\n';
    put(line_);
  }
  void end(const std::vector<std::string>&) override {}

 private:
  CsvText text_;
  std::string field_;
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
    names_.clear();
    for (const Column& c : head.columns) {
      std::string name;
      json_string(name, c.name);
      names_.push_back(name + ": ");
    }
  }
  void write(const Row& r) override {
    line_ = first_ ? "\n\t\t{\"kind\": " : ",\n\t\t{\"kind\": ";
    first_ = false;
    json_string(line_, r.kind());
    line_ += ", \"cells\": {";
    const std::span<const Cell* const> cells = by_column_.place(r);
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      if (k > 0) line_ += ", ";
      line_ += names_[k];
      const Cell* cell = cells[k];
      if (!cell) {
        line_ += "null";
      } else if (cell->type == ColumnType::kText || cell->type == ColumnType::kAccount || cell->type == ColumnType::kDate) {
        field_.clear();
        append_cell(field_, r, *cell);
        json_string(line_, field_);
      } else {
        append_cell(line_, r, *cell);
      }
    }
    line_ += "}}";
    put(line_);
  }
  void end(const std::vector<std::string>& messages) override {
    line_ = first_ ? "],\n\t\"messages\": " : "\n\t],\n\t\"messages\": ";
    line_ += Json(messages).dump(-1, ' ', false, Json::error_handler_t::replace);
    line_ += "\n}\n";
    put(line_);
  }

 private:
  bool first_ = true;
  std::vector<std::string> names_;  // each column's quoted name and ": "
  std::string field_;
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
  }
  void write(const Row& r) override {
    line_ = "<tr class=\"";
    line_ += is_total_kind(r.kind()) ? "total" : r.kind() == "heading" ? "heading" : "line";
    line_ += "\">";
    const std::span<const Cell* const> cells = by_column_.place(r);
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const Column& c = columns_[k];
      const Cell* cell = cells[k];
      line_.append("<td class=\"").append(column_type_name(c.type));
      if (cell && cell->type == ColumnType::kAmount && cell->number < 0) line_ += " negative";
      line_ += "\">";
      if (cell) {
        if (cell->type == ColumnType::kAmount)
          line_ += grouped(cell->number);
        else
          append_html_text(line_, cell_text(r, *cell));
      }
      line_ += "</td>";
    }
    line_ += "</tr>\n";
    put(line_);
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
