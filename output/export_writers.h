// The writers of an exported report: its rows, its column schema and what
// heads it (code, title, client, period, the messages it showed) as CSV,
// JSON, an XLSX workbook or one HTML page. They take rows only; what a
// report printed never reaches them.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/report_type.h"
#include "output/row.h"

namespace qlrpt {

enum class ExportFormat { kCsv, kJson, kXlsx, kHtml };

// "csv", "json", "xlsx", "html"; nullopt for any other name.
std::optional<ExportFormat> parse_export_format(std::string_view name);
// The format a file name's extension names (".csv" ...), letter case aside.
std::optional<ExportFormat> format_of_path(std::string_view path);

struct ExportDocument {
  std::string code;         // the report type, "TB"
  std::string title;        // "Trial Balance"
  std::string client_id;    // as the caller named the client
  std::string client_name;  // UTF-8
  std::string period_end;   // ISO 8601, empty when the run has no date
  int fiscal_period = 0;
  std::span<const Column> columns;
  std::vector<Row> rows;
  std::vector<std::string> messages;  // UTF-8, in the order shown
};

// RFC 4180: a header row ("kind" and the columns), one record per row, LF
// line ends, fields quoted only where they must be.
void write_csv(std::ostream& out, const ExportDocument& doc);
void write_json(std::ostream& out, const ExportDocument& doc);
void write_html(std::ostream& out, const ExportDocument& doc);
// One sheet per document in one workbook at path; false with the reason
// in error when the workbook could not be written.
[[nodiscard]] bool write_xlsx(const std::string& path, std::span<const ExportDocument> sheets, std::string& error);

// The text, stream formats through their writer; xlsx through write_xlsx.
void write_export(std::ostream& out, ExportFormat format, const ExportDocument& doc);

}  // namespace qlrpt
