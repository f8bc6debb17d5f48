// `-o FILE`: the report file a request wrote, rendered into a file of the
// user's naming by its extension instead of being delivered.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qlrpt {

struct ReportType;
struct RunState;

// The name of a PDF of the run's report beside it: the report code and the
// period's year and month, "TB-2026-11.pdf" (the period from the report date,
// else the client's current date).
std::string report_pdf_name(const RunState& s);

struct OutputFile {
  enum class Kind { kPdf, kText, kPrinterBytes };
  std::string path;
  Kind kind = Kind::kPrinterBytes;
};

// ".pdf" a PDF, ".txt" plain text (either in any letter case), any other
// name the printer bytes as written.
OutputFile output_file_for(const std::string& path);

// Writes the report files handed over for printing (held, in order; the
// client's report file when nothing was handed over) into out; the reason
// when it could not be read, rendered or written whole, empty when written.
std::string write_output_file(const OutputFile& out, const std::string& client, const ReportType& type,
                       const std::vector<std::string>& held);

}  // namespace qlrpt
