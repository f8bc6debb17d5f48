// `-o FILE`: the report file a request wrote, rendered into a file of the
// user's naming by its extension instead of being delivered.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/report_name.h"

namespace qlrpt {

class Environment;
struct ReportType;

struct ReportOutput {
  enum class Kind { kPdf, kText, kPrinterBytes };
  std::string path;
  Kind kind = Kind::kPrinterBytes;
};

// By the extension's format (output/formats.h): ".pdf" a PDF, ".txt" plain
// text (either in any letter case), any other name the printer bytes as
// written.
ReportOutput report_output_for(const std::string& path);

// Writes the report files handed over for printing (held, in order; the
// client's report file when nothing was handed over) into out, a PDF set
// up as the printer's PDF of the same report would be (client_name, from the
// run, in its title; the paper of the environment); the reason when it
// could not be read, rendered or written whole, empty when written.
std::string write_report_output(const ReportOutput& out, const std::string& client, const ReportType& type,
                                std::string_view client_name, const Environment& environment,
                                const std::vector<std::string>& held);

}  // namespace qlrpt
