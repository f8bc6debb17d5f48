#include "cli/report_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "cli/pack_run.h"
#include "core/file_table.h"
#include "core/host_text.h"
#include "core/report_type.h"
#include "core/run_state.h"
#include "output/report_file.h"
#include "platform/devices.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "print/text_render.h"

namespace qlrpt {

namespace {

// "YYYY-MM" of a host date MMDDYY (or MM/DD/YY); empty when it is none.
std::string year_month(const std::string& date) {
  std::string mmddyy;
  for (char c : date)
    if (c != '/') mmddyy += c;
  if (mmddyy.size() != 6 || mmddyy.find_first_not_of("0123456789") != std::string::npos) return {};
  const int month = std::stoi(mmddyy.substr(0, 2));
  if (month < 1 || month > 12) return {};
  const int yy = std::stoi(mmddyy.substr(4, 2));
  return std::to_string(yy < 50 ? 2000 + yy : 1900 + yy) + "-" + mmddyy.substr(0, 2);
}

}  // namespace

std::string report_pdf_name(const RunState& s) {
  std::string code = upper(trim(s.RPTTYPE));
  if (code.empty() || code.find_first_of("/\\") != std::string::npos) return {};
  std::string period = year_month(trim(s.RPTDATE));
  if (period.empty()) period = year_month(trim(s.CURDATE));
  return code + (period.empty() ? "" : "-" + period) + ".pdf";
}

OutputFile output_file_for(const std::string& path) {
  const std::string name = lower(path);
  if (name.ends_with(".pdf")) return {path, OutputFile::Kind::kPdf};
  if (name.ends_with(".txt")) return {path, OutputFile::Kind::kText};
  return {path, OutputFile::Kind::kPrinterBytes};
}

std::string write_output_file(const OutputFile& out, const std::string& client, const ReportType& type,
                       const std::vector<std::string>& held) {
  std::string bytes;
  for (const std::string& h : held) bytes += h;
  if (held.empty()) {
    const std::string report = resolve_host_path(report_path(client));
    std::ifstream in(report, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return "cannot read " + report;
  }
  std::string data;
  switch (out.kind) {
    case OutputFile::Kind::kPrinterBytes:
      data = bytes;
      break;
    case OutputFile::Kind::kText:
      data = print::render_text(print::read_pages(bytes));
      break;
    case OutputFile::Kind::kPdf: {
      print::PdfOptions options;
      const char* paper = std::getenv("LEDGERLY_PAPER");
      options.paper = print::paper_named(paper ? paper : "").value_or(print::Paper::kLetter);
      options.title = std::string(type.title);
      DeviceModule devices;
      const DeviceEntries* entries = devices.entries();
      if (!entries) return "no PDF made: " + devices.error();
      print::PdfResult pdf = entries->render_pdf(print::read_pages(bytes), options);
      if (!pdf.error.empty()) return "no PDF made: " + pdf.error;
      data = std::move(pdf.bytes);
      break;
    }
  }
  // Under a temporary name first, so that a failed write leaves no part of
  // a report where the user looks for one.
  if (const std::string reason = write_whole_file(out.path, data); !reason.empty())
    return "cannot write " + out.path + ": " + reason;
  return {};
}

}  // namespace qlrpt
