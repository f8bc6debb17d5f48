/*
 * Exports one report for a host caller. The caller's texts become a request for run_export, and
 * the reason for a failure is left as a message on the process-wide instance, where the next host
 * call clears it.
 */
#include <iostream>

#include "abi/abi_support.h"
#include "batch/export_run.h"

extern "C" int32_t QLEXPORT(QLTEXT clientId, QLTEXT reportCode, QLTEXT format, QLTEXT outputPath) {
  // The answer when the body throws, since guarded swallows the exception.
  int32_t status = qlrpt::ExportResult::kFailed;
  qlrpt::abi::guarded([&] {
    qlrpt::ExportRequest r;
    r.client = qlrpt::abi::to_string(clientId);
    r.code = qlrpt::abi::to_string(reportCode);
    r.output = qlrpt::abi::to_string(outputPath);
    if (r.output.empty()) r.output = "-";
    const std::string name = qlrpt::abi::to_string(format);
    // A given name decides alone, even when it is unknown; without one, "-" means CSV and a path
    // chooses by itself.
    const std::optional<qlrpt::ExportFormat> chosen =
        !name.empty() ? qlrpt::parse_export_format(name) : r.output == "-" ? qlrpt::ExportFormat::kCsv : qlrpt::format_of_path(r.output);
    if (!chosen) {
      qlrpt::abi::instance().message("Unknown export format: " + (name.empty() ? r.output : name));
      status = qlrpt::ExportResult::kUsage;
      return;
    }
    r.format = *chosen;
    const qlrpt::ExportResult result = qlrpt::run_export(qlrpt::abi::instance().platform(), r, std::cout);
    if (result.status != qlrpt::ExportResult::kDone) qlrpt::abi::instance().message(result.message);
    status = result.status;
  });
  return status;
}
