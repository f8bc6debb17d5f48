// The journal listing's pages: the report file as the listing and its
// summary write it, with the page count, the line count (page length 56) and
// the header every page begins with.
#pragma once

#include <string>
#include <string_view>

#include "output/kept_text.h"
#include "output/rules.h"
#include "output/report_frame.h"

namespace qlrpt {

class JournalPages {
 public:
  static constexpr int kPageLength = 56;

  // closed_period_listed: the listing shows a closed period, whose date
  // (RPTDATE) the period line then names instead of CURDATE.
  JournalPages(ReportFrame& frame, bool closed_period_listed);

  ReportWriter& out() { return frame_.out(); }
  ReportFrame& frame() { return frame_; }
  RunState& state() { return frame_.state(); }
  int& lines() { return frame_.lines(); }
  int page() const { return frame_.page(); }

  // Writes the page header (a form feed first when a page has been written)
  // and sets the line count to the header's 8 lines.
  void start_page() { frame_.new_page(); }

 private:
  void write_heading();
  void write_client_lines();
  void write_period_line();
  void write_column_heading();
  void write_double_rule();

  ReportFrame& frame_;
  bool closed_period_listed_;
  // The period line and the rule, the same on every page.
  KeptText period_line_;
  KeptText rule_;
};

}  // namespace qlrpt
