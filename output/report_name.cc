/*
 * Names a report's files from the run's state: a date field gives the period, code and period make
 * the stem, and the stem takes the extension. An empty string passed along stands for a part that
 * is not there.
 */
#include "output/report_name.h"

#include "core/century.h"
#include "core/host_text.h"
#include "core/report_type.h"
#include "core/run_state.h"

namespace qlrpt {

namespace {

// "YYYY-MM" of a host date MMDDYY (or MM/DD/YY); empty when it is none.
std::string year_month(const std::string& date) {
  std::string mmddyy;
  for (char c : date)
    if (c != '/') mmddyy += c;
  // Six digits are made sure of here, so neither std::stoi below can throw.
  if (mmddyy.size() != 6 || mmddyy.find_first_not_of("0123456789") != std::string::npos) return {};
  const int month = std::stoi(mmddyy.substr(0, 2));
  if (month < 1 || month > 12) return {};
  const int yy = std::stoi(mmddyy.substr(4, 2));
  return std::to_string(full_year(yy)) + "-" + mmddyy.substr(0, 2);
}

}  // namespace

std::string report_period(const RunState& s) {
  // Six digits of an account number, such as 110526, would pass for a November date.
  const bool date_is_account = find_report_type(trim(s.RPTTYPE)).repeats;
  std::string period = date_is_account ? std::string() : year_month(trim(s.RPTDATE));
  if (period.empty()) period = year_month(trim(s.CURDATE));
  return period;
}

std::string report_file_stem(std::string_view code, std::string_view period) {
  // The empty stem keeps report_pdf_name from returning a bare ".pdf".
  if (code.empty() || code.find_first_of("/\\") != std::string_view::npos) return {};
  return std::string(code) + (period.empty() ? "" : "-" + std::string(period));
}

std::string report_pdf_name(const RunState& s) {
  const std::string stem = report_file_stem(upper(trim(s.RPTTYPE)), report_period(s));
  return stem.empty() ? std::string() : stem + ".pdf";
}

}  // namespace qlrpt
