// The writers of an exported report: what heads it (code, title, client,
// period, columns), its rows as the report hands them over, and the
// messages it showed, as CSV, JSON, an XLSX workbook or one HTML page.
// They take rows only; what a report printed never reaches them.
//
// A writer is a row sink: an export streams the rows straight into the
// file, so a report of any size needs no more memory than one row. The
// document forms below (an ExportDocument of collected rows) go through the
// same writers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/report_type.h"
#include "output/formats.h"
#include "output/row.h"

namespace qlrpt {

// What heads an export, known before the first row.
struct ExportHead {
  std::string code;         // the report type, "TB"
  std::string title;        // "Trial Balance"
  std::string client_id;    // as the caller named the client
  std::string client_name;  // UTF-8
  std::string period_end;   // ISO 8601, empty when the client has no date
  int fiscal_period = 0;
  std::span<const Column> columns;
};

struct ExportDocument : ExportHead {
  std::vector<Row> rows;
  std::vector<std::string> messages;  // UTF-8, in the order shown
};

class ExportWriter : public RowSink {
 public:
  // One report: its head, then its rows (row()), then end() with its
  // messages. A workbook takes several reports, one sheet each.
  virtual void begin(const ExportHead& head) = 0;
  virtual void write(const Row& row) = 0;
  virtual void end(const std::vector<std::string>& messages) = 0;
  // After the last report: false with the reason when the output could not
  // be written whole.
  [[nodiscard]] virtual bool finish(std::string& error) = 0;

  void row(Row&& r) override { write(r); }
};

// A CSV text or account cell that a spreadsheet would take for a formula
// (its first character "=", "+", "-", "@", a tab or a carriage return) is
// written behind an apostrophe, which the spreadsheet shows as text
// (OWASP's advice on CSV injection); kAsStored writes it as the books hold
// it, for a reader that is not a spreadsheet. Amounts, percentages, dates
// and counts are written as they are either way.
enum class CsvText { kGuarded, kAsStored };

// CSV (RFC 4180: a header row of "kind" and the columns, LF line ends,
// fields quoted only where they must be), JSON or HTML into out.
std::unique_ptr<ExportWriter> stream_writer(ExportFormat format, std::ostream& out, CsvText csv_text = CsvText::kGuarded);
// A workbook at path, one sheet per report.
std::unique_ptr<ExportWriter> xlsx_writer(const std::string& path);

// A document of collected rows through the writers.
void write_csv(std::ostream& out, const ExportDocument& doc);
void write_json(std::ostream& out, const ExportDocument& doc);
void write_html(std::ostream& out, const ExportDocument& doc);
void write_export(std::ostream& out, ExportFormat format, const ExportDocument& doc);
// One sheet per document in one workbook at path; false with the reason in
// error when the workbook could not be written.
[[nodiscard]] bool write_xlsx(const std::string& path, std::span<const ExportDocument> sheets, std::string& error);
// Every document through one writer (a stream's documents follow each other).
[[nodiscard]] bool write_documents(ExportWriter& writer, std::span<const ExportDocument> docs, std::string& error);

}  // namespace qlrpt
