/*
 * Looks up rows of one constant table by name, by file extension or by export format. The two
 * lookups that take text lowercase it first and return a pointer into the table, or null when no
 * row matches; the optional-returning forms pass that pointer through export_of.
 */
#include "output/formats.h"

#include "core/host_text.h"

namespace qlrpt {

namespace {

using Kind = OutputFormat::Kind;

// Names and extensions must stay lowercase, since a lookup lowercases only the text it is given.
// The {} of a row that is no export equals kCsv, so export_format means something only after kind
// has been checked.
constexpr OutputFormat kFormats[] = {
    {"text", "txt", Kind::kText, {}, true, "text/plain; charset=utf-8"},
    {"prn", "prn", Kind::kPrinterBytes, {}, true, "application/octet-stream"},
    {"pdf", "pdf", Kind::kPdf, {}, false, "application/pdf"},
    {"csv", "csv", Kind::kExport, ExportFormat::kCsv, true, "text/csv; charset=utf-8"},
    {"json", "json", Kind::kExport, ExportFormat::kJson, true, "application/json"},
    {"html", "html", Kind::kExport, ExportFormat::kHtml, true, "text/html; charset=utf-8"},
    {"xlsx", "xlsx", Kind::kExport, ExportFormat::kXlsx, false,
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"journal", "journal", Kind::kJournal, {}, true, "text/plain; charset=utf-8"},
};

std::optional<ExportFormat> export_of(const OutputFormat* f) {
  if (!f || f->kind != Kind::kExport) return std::nullopt;
  return f->export_format;
}

}  // namespace

std::span<const OutputFormat> output_formats() { return kFormats; }

const OutputFormat* output_format_named(std::string_view name) {
  const std::string n = lower(name);
  for (const OutputFormat& f : kFormats)
    if (f.name == n) return &f;
  return nullptr;
}

// The dot must come after the last slash: "a.csv/report" has no extension, while "out/tb.PDF"
// gives "pdf". A name ending in a dot gives an empty extension, which no row has.
const OutputFormat* output_format_of_path(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return nullptr;
  const std::string ext = lower(path.substr(dot + 1));
  for (const OutputFormat& f : kFormats)
    if (f.extension == ext) return &f;
  return nullptr;
}

const OutputFormat& output_format(ExportFormat format) {
  for (const OutputFormat& f : kFormats)
    if (f.kind == Kind::kExport && f.export_format == format) return f;
  return kFormats[0];  // every export format has its row
}

std::optional<ExportFormat> parse_export_format(std::string_view name) { return export_of(output_format_named(name)); }

std::optional<ExportFormat> format_of_path(std::string_view path) { return export_of(output_format_of_path(path)); }

}  // namespace qlrpt
