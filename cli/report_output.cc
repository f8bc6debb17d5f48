/*
 * Puts the report of a finished request into a file the user named. report_output_for() settles
 * the kind from the path, and write_report_output() gathers the printer bytes, converts them for
 * that kind and writes them. Every failure comes back as words for the caller to print, and an
 * empty string means the file was written.
 */
#include "cli/report_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/file_table.h"
#include "core/host_text.h"
#include "core/output_file.h"
#include "core/report_type.h"
#include "core/run_state.h"
#include "output/delivery.h"
#include "output/formats.h"
#include "output/report_file.h"
#include "platform/devices.h"
#include "platform/linux_platform.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "print/text_render.h"

namespace qlrpt {

// A path with no known format, and one whose format is neither PDF nor text, both end as printer
// bytes, so no name is refused here.
ReportOutput report_output_for(const std::string& path) {
  const OutputFormat* format = output_format_of_path(path);
  if (format && format->kind == OutputFormat::Kind::kPdf) return {path, ReportOutput::Kind::kPdf};
  if (format && format->kind == OutputFormat::Kind::kText) return {path, ReportOutput::Kind::kText};
  return {path, ReportOutput::Kind::kPrinterBytes};
}

std::string write_report_output(const ReportOutput& out, const std::string& client, const ReportType& type,
                                std::string_view client_name, const Environment& environment,
                                const std::vector<std::string>& held) {
  std::string bytes;
  for (const std::string& h : held) bytes += h;
  // The test is on the list, not on the joined bytes: reports that were handed over but are empty
  // do not fall back to the client's report file.
  if (held.empty()) {
    const std::string report = resolve_host_path(report_path(client));
    std::ifstream in(report, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened sets the fail bit without end of file and is reported; an empty
    // file passes as an empty report.
    if (!in && !in.eof()) return "cannot read " + report;
  }
  std::string data;
  switch (out.kind) {
    case ReportOutput::Kind::kPrinterBytes:
      data = bytes;
      break;
    case ReportOutput::Kind::kText:
      data = print::render_text_of(bytes);
      break;
    case ReportOutput::Kind::kPdf: {
      DeviceModule devices;
      const PdfEntries* entries = devices.pdf();
      if (!entries) return "no PDF made: " + devices.pdf_error();
      const print::PdfOptions options =
          pdf_options_for(file_copy_job(out.path, type.code, client_name), environment);
      std::string write_error;
      // The module writes out.path itself, so this case returns here and must not go on to the
      // write below, where data is still empty.
      const print::PdfResult pdf = entries->render_pdf_file(bytes, options, out.path, write_error);
      if (!pdf.error.empty()) return "no PDF made: " + pdf.error;
      if (!write_error.empty()) return "cannot write " + write_error;
      return {};
    }
  }
  // Under a temporary name first, so that a failed write leaves no part of
  // a report where the user looks for one.
  if (std::string error; !write_output_file(out.path, data, error)) return "cannot write " + error;
  return {};
}

}  // namespace qlrpt
