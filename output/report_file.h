// The report file every report writes: "report.txt" in the client directory
// under file number 15, and the collection file "QLFS.DSK" that modes "PX"
// append to under the same number.
#pragma once

#include <string>
#include <string_view>

#include "core/run_context.h"

namespace qlrpt {

inline constexpr int kReportFileNumber = 15;
inline constexpr std::string_view kReportFileName = "report.txt";
inline constexpr std::string_view kCollectionFileName = "QLFS.DSK";

// clientId + "\report.txt", the path the viewer and the printer receive.
inline std::string report_path(std::string_view client_id) { return client_path(client_id, kReportFileName); }

}  // namespace qlrpt
