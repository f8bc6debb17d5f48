// The output formats, one row each: what a format is called (by `request
// -o` through its extension, `export -f`, `pack --format` and the C API, in
// any letter case), the extension of its files, whether it can be written
// as it is made (to standard output or a pipe) and its media type.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace qlrpt {

enum class ExportFormat { kCsv, kJson, kXlsx, kHtml };

struct OutputFormat {
  // kText: the report as plain text, as it reads; kPrinterBytes: the bytes
  // handed to the printer, escape codes and all; kJournal: the client's
  // books as a plain-text journal (a pack's, one per client).
  enum class Kind { kText, kPrinterBytes, kPdf, kExport, kJournal };
  std::string_view name;       // "csv"
  std::string_view extension;  // "csv", without the dot
  Kind kind;
  ExportFormat export_format;  // for kind kExport
  bool streams;                // written front to back: standard output and a pipe take it
  std::string_view media_type;
};

// Every format, in the order the help lists them.
std::span<const OutputFormat> output_formats();

// The format of that name, any letter case; none when there is no such.
const OutputFormat* output_format_named(std::string_view name);
// The format a file name's extension names, any letter case ("tb.PDF").
const OutputFormat* output_format_of_path(std::string_view path);
// The row of an export format.
const OutputFormat& output_format(ExportFormat format);

// The export formats by name or by a file name's extension; none for a name
// that is no export format (a PDF or text included).
std::optional<ExportFormat> parse_export_format(std::string_view name);
std::optional<ExportFormat> format_of_path(std::string_view path);

}  // namespace qlrpt
