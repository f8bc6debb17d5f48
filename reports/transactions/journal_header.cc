#include "reports/transactions/journal_header.h"

#include "core/host_text.h"
#include "core/run_context.h"
#include "output/dates.h"
#include "output/report_file.h"

namespace qlrpt {

namespace {

constexpr int kPageWidth = 80;
constexpr std::size_t kRuleWidth = 79;
constexpr std::string_view kTitle = "J O U R N A L    L I S T I N G";
constexpr std::string_view kHeading1 = "Rec.  Transact  Ref.  Explanation               Account  -Transact- -Reference-";
constexpr std::string_view kHeading2 = "No.   --Date--  No.                             Number   ------- Amount -------";

bool has_non_blank(std::string_view s) { return s.find_first_not_of(' ') != std::string_view::npos; }

}  // namespace

JournalPages::JournalPages(ReportFrame& frame, bool closed_period_listed)
    : frame_(frame), closed_period_listed_(closed_period_listed) {
  frame_.set_pages(kPageLength, [this] { write_heading(); });
}

void JournalPages::write_heading() {
  RunState& st = state();
  ReportWriter& out_ = out();
  if (st.PRTDEST != "S") {
    out_.control(codes::kPageSetupK).control(codes::kTenPitch).control(codes::left_margin(2));
    out_.control(codes::kPageSetupY).end_line();
    use_printer_rules(st);
  }
  // The first header turns a six-digit report date into MM/DD/YY for good;
  // later pages find a leading number of 12 or less and keep it.
  if (text_value(st.RPTDATE) > 12)
    st.RPTDATE = slashed_date(st.RPTDATE, YearPart::kKeepTail);
  write_client_lines();
  out_.tab(24).text(kTitle).end_line();
  write_period_line();
  write_double_rule();
  out_.text(kHeading1).end_line();
  out_.text(kHeading2).end_line();
  write_double_rule();
  lines() = 8;
}

void JournalPages::write_client_lines() {
  const RunState& st = state();
  ReportWriter& out_ = out();
  const std::string page_number = number_text(page());
  out_.text(st.RPTDATE).centred(rtrim(st.CLIENTNAME), kPageWidth);
  out_.tab(75 - static_cast<int>(page_number.size())).text("Page ").text(number_digits(page())).end_line();
  out_.text("ID:").text(frame_.client());
  // Without all three heading lines the title follows on the "ID:" line.
  if (has_non_blank(st.CLIENTNAME2) && has_non_blank(st.CLIENTLINE3) && has_non_blank(st.CLIENTLINE4))
    out_.centred(rtrim(st.CLIENTNAME2), kPageWidth).end_line();
}

void JournalPages::write_period_line() {
  const RunState& st = state();
  // A closed period is named by the report date, by then in MM/DD/YY form.
  const std::string date = closed_period_listed_ ? std::string(mid(st.RPTDATE, 0, 2)) + std::string(mid(st.RPTDATE, 3, 2)) +
                                                        std::string(mid(st.RPTDATE, 6, 2))
                                                  : std::string(mid(st.CURDATE, 0, 6));
  out().centred(period_line_.of(date, [&date] { return upper(rtrim(period_ending_phrase(date))); }), kPageWidth).end_line();
}

void JournalPages::write_double_rule() {
  const std::string& rule = rule_.of(state().RULE1, [this] { return repeat(state().RULE1, kRuleWidth); });
  ReportWriter& out_ = out();
  out_.text(rule).end_line();
  // The paper moves back so that the second rule doubles the first.
  out_.control(codes::reverse_feed(30)).text(rule).control(codes::reverse_feed(6)).end_line();
}

}  // namespace qlrpt
