// The names a report's files go by outside the client directory: the report
// code and the period it is for, "TB-2026-11.pdf". The menu's PDF and every
// file of a pack are named here, so that the same report of the same month
// has the same name wherever it was made.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

struct RunState;

// "YYYY-MM" of the report date (RPTDATE, MMDDYY or MM/DD/YY), else of the
// client's current date (CURDATE); empty when neither reads as a month. The
// account detail's RPTDATE holds an account number, so its period is the
// current date's.
std::string report_period(const RunState& s);

// "CODE-YYYY-MM", or "CODE" without a period; empty for a code that is
// empty or holds a path separator.
std::string report_file_stem(std::string_view code, std::string_view period);

// The report file's PDF beside it: the stem of the run's report type and
// period, ".pdf".
std::string report_pdf_name(const RunState& s);

}  // namespace qlrpt
