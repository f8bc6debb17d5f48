// Page bookkeeping shared by the reports: the page number and the report's
// own line count, the form feed that starts every page but the first, and
// the printer's rule characters.
#pragma once

#include "core/run_state.h"
#include "output/printer_codes.h"
#include "output/report_writer.h"

namespace qlrpt {

struct PageState {
  int page = 0;   // 0 before the first page
  int lines = 0;  // lines counted on the current page (each report says which count)
};

// Form feed (without a line end) when a page has been written already; then
// the next page number and a zero line count.
inline void begin_page(ReportWriter& w, PageState& p) {
  if (p.page > 0) w.control(codes::kFormFeed);
  ++p.page;
  p.lines = 0;
}

// The screen's single and double rules.
inline void use_screen_rules(RunState& s) {
  s.RULE1 = std::string(codes::kScreenRule1);
  s.RULE2 = std::string(codes::kScreenRule2);
}

// The printer's single and double box-drawing rules.
inline void use_printer_rules(RunState& s) {
  s.RULE1 = std::string(codes::kPrinterRule1);
  s.RULE2 = std::string(codes::kPrinterRule2);
}

}  // namespace qlrpt
