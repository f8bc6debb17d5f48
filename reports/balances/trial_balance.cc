// The trial balance in its stages: set-up, page header, one line per account
// in index order, the totals block, delivery by output mode.
#include "reports/balances/trial_balance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/account_number.h"
#include "data/chart_file.h"
#include "data/chart_index.h"
#include "data/period_files.h"
#include "data/client_profile.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "output/amount_mask.h"
#include "output/dates.h"
#include "core/cents.h"
#include "output/rules.h"
#include "output/report_frame.h"
#include "output/printer_codes.h"
#include "output/report_writer.h"
#include "core/rounding.h"
#include "output/report_file.h"

namespace qlrpt {

namespace {

constexpr int kChartFile = 2;
constexpr int kIndexFile = 3;

constexpr int kPageWidth = 132;
constexpr int kPageLength = 58;
constexpr int kHeaderLines = 8;

constexpr int kDescriptionColumn = 8;
constexpr std::size_t kDescriptionWidth = 20;

// One pair of debit and credit columns of an account line with its totals.
struct Side {
  int debit_column;
  int credit_column;
  std::string_view debit_name;  // the export's columns
  std::string_view credit_name;
  Cents debit{};
  Cents credit{};

  // The signed sum of the balances written on this side.
  Cents net() const {
    Cents n = debit;
    n.add(credit);
    return n;
  }
};

struct Run {
  ReportFrame frame;
  RunContext& ctx;
  RunState& st;
  const std::string& client;
  ReportWriter& w;
  int blank_lines = 0;
  std::string condensed_on{codes::kCondensedOn};
  std::string condensed_off{codes::kCondensedOff};
  std::string underline_shift{};  // empty until the first heading is printed
  Side ledger{28, 42, "ledger_debit", "ledger_credit"};
  Side balance_sheet{56, 70, "balance_sheet_debit", "balance_sheet_credit"};
  Side income_statement{84, 98, "income_statement_debit", "income_statement_credit"};
  AmountMask line_mask = AmountMask::parse("##,###,###.##");
  AmountMask total_mask = AmountMask::parse("###,###,###.##");
  ChartRecord chart{};  // the account's record, read into one buffer for all
  ChartIndex index{};   // the chart index, read once
  // The client's settings every account line reads, taken once it is loaded.
  AccountNumber first_income;
  bool first_period = false;
  bool skip_zero_balances = false;

  Run(RunContext& l, const std::string& c, std::string& m)
      : frame(l, c, m), ctx(l), st(l.state()), client(c), w(frame.out()) {}

  bool screen() const { return frame.mode().is_screen(); }
};

void page_header(Run& r);

void set_up(Run& r) {
  LOADCLIENT(r.ctx, r.client);
  r.blank_lines = text_value16(r.st.BLANKLINES);
  r.first_income = AccountNumber(r.st.FIRSTINC);
  r.first_period = r.st.FISCALPER == 1;
  r.skip_zero_balances = upper(r.st.PRTZERO) == "N";
  r.ctx.files().open_records(kChartFile, client_path(r.client, kChartFileName), kChartRecordLength);
  r.ctx.files().open_records(kIndexFile, client_path(r.client, kChartIndexFileName), kChartIndexRecordLength);
  r.index.load(r.ctx.files(), kIndexFile);
  if (!r.screen()) {
    use_printer_rules(r.st);
    r.condensed_on.clear();
  }
  r.frame.set_pages(kPageLength, [&r] { page_header(r); });
}

// Breaks the page when the count has gone past the page length.
void break_page_past_end(Run& r) { r.frame.need(0); }

void double_rule(Run& r) {
  r.w.text(repeat(r.st.RULE2, kPageWidth)).control(codes::kEmphasisOff).end_line();
}

// CURDATE as MM/DD/YY, when the report date names another day.
void period_ending_line(Run& r) {
  const std::string& d = r.st.RPTDATE;
  const std::string_view last_two = d.size() >= 2 ? mid(d, d.size() - 2) : std::string_view(d);
  if (std::string(mid(d, 0, 4)).append(last_two) == r.st.CURDATE) return;
  r.w.centred("For the period ending: " + slashed_date(r.st.CURDATE), kPageWidth).end_line();
}

void page_header(Run& r) {
  RunState& st = r.st;
  ReportWriter& w = r.w;
  if (st.PRTDEST == "P") {
    w.control(codes::kPageSetupK).control(codes::kPageSetupY).control(codes::kTenPitch).control(codes::left_margin(3));
    r.condensed_on = codes::condensed_q(17);
    r.condensed_off = std::string(codes::kTenPitch);
    w.control(r.condensed_on).end_line();
    w.control(codes::reverse_feed(36));
  }
  if (!r.screen() && !r.frame.mode().is(OutputKind::kCopy) && st.PRTDEST != "S") w.control(r.condensed_on).end_line();
  if (st.RPTDATE.empty()) st.RPTDATE = st.CURDATE;

  w.text(slashed_date(st.RPTDATE, YearPart::kKeepTail));
  w.centred(rtrim(st.CLIENTNAME), kPageWidth);
  // "Page" and the number with its sign blank end in the last column.
  const std::string number = number_text(r.frame.page());
  w.tab(128 - static_cast<int>(number.size())).text("Page ").text(number).end_line();
  w.text("ID: ").text(r.client).centred(st.CLIENTNAME2, kPageWidth).end_line();
  w.tab(54).text("T R I A L   B A L A N C E").end_line();
  period_ending_line(r);
  double_rule(r);
  w.text("ACCT #  Description").tab(29).text("------GENERAL LEDGER------");
  w.tab(55).text(" ----- BALANCE SHEET ----- ----- INCOME STATEMENT -----").text("  -----ADJUSTMENTS-----").end_line();
  w.tab(29).text(repeat("    DEBIT        CREDIT    ", 3)).text("  PR     DEBIT   CREDIT").end_line();
  double_rule(r);
  r.frame.lines() = kHeaderLines;
}

// A caption with a rule under it; the reverse feed around the rule lays it
// under the caption on paper, so the rule line is not counted.
void heading_line(Run& r, const std::string& acctno, const ChartRecord& rec) {
  if (acctno.starts_with("DEPT")) return;
  r.frame.need(4);
  const std::string_view desc = rec.ACCTDESC_view();
  r.w.text(acctno).tab(kDescriptionColumn).text(mid(desc, 0, kDescriptionWidth)).end_line();
  r.frame.row(r.frame.new_row("heading").account("account", acctno).text("description", mid(desc, 0, kDescriptionWidth)));
  r.frame.count();
  r.frame.need(1);

  r.underline_shift = codes::reverse_feed(18);
  const std::size_t rule = std::min(rtrim(desc).size(), kDescriptionWidth) + 7;
  r.w.control(r.underline_shift).text(repeat(r.st.RULE1, rule)).control(r.underline_shift).end_line();
  r.frame.need(1);
}

// Chart amounts are whole hundredths, so the balance is summed in hundredths:
// a sum of doubles can leave a trace such as -5e-17 for a zero balance,
// which would then print as a credit and escape the zero-balance test.
double balance_of(const ChartRecord& rec, bool postings_only) {
  Cents sum = rec.CURPOST_cents(1) + rec.CURPOST_cents(2) + rec.CURPOST_cents(3);
  if (!postings_only) sum += rec.BALFWD_cents(1);
  return sum.value();
}

void post(Run& r, Row& row, Side& side, double balance) {
  const bool credit = balance < 0;
  (credit ? side.credit : side.debit).add(balance);
  r.w.tab(credit ? side.credit_column : side.debit_column).amount(r.line_mask, std::fabs(balance));
  row.amount(credit ? side.credit_name : side.debit_name, r.line_mask, std::fabs(balance));
}

// One-blank lines after an account; a page break drops the rest.
void blank_lines(Run& r) {
  for (int k = 0; k < r.blank_lines; ++k) {
    r.w.text(" ").end_line();
    r.frame.count();
    if (r.frame.need(1)) return;
  }
}

void posting_line(Run& r, const std::string& acctno, const ChartRecord& rec) {
  // In the first fiscal period the balance brought forward of an income
  // statement account is still last year's.
  const AccountNumber number(acctno);
  const bool postings_only = r.first_period && number > r.first_income;
  const double balance = balance_of(rec, postings_only);
  if (balance == 0 && r.skip_zero_balances) return;

  r.w.text(acctno).tab(kDescriptionColumn).text(mid(rec.ACCTDESC_view(), 0, kDescriptionWidth));
  Row row = r.frame.new_row("account");
  row.account("account", acctno).text("description", mid(rec.ACCTDESC_view(), 0, kDescriptionWidth));
  post(r, row, r.ledger, balance);
  post(r, row, number < r.first_income ? r.balance_sheet : r.income_statement, balance);
  r.w.tab(111).text(" __").tab(115).text(" ________ ________").end_line();
  r.frame.row(std::move(row));
  r.frame.count();
  break_page_past_end(r);
  blank_lines(r);
}

void account_line(Run& r, RecordNumber entry_number) {
  FileTable& files = r.ctx.files();
  const int16_t coarec = r.index.COAREC(entry_number);
  if (coarec <= 0) return;
  r.chart.assign(files.record(kChartFile, coarec));
  const ChartRecord& rec = r.chart;
  if (mid(rec.ACCTDESC_view(), 0, kDeletedDescription.size()) == kDeletedDescription) return;
  // A heading stays a heading even when position 12 makes it a posting account.
  if (rec.is_heading()) {
    heading_line(r, r.index.ACCTNO(entry_number), rec);
  } else if (rec.is_posting_account()) {
    posting_line(r, r.index.ACCTNO(entry_number), rec);
  }
}

void account_lines(Run& r) {
  for (RecordNumber n = 1; n <= r.index.size(); ++n) {
    account_line(r, n);
    break_page_past_end(r);
  }
}

void amount_at(Run& r, int column, double value) { r.w.tab(column).amount(r.total_mask, value); }

void totals(Run& r) {
  ReportWriter& w = r.w;
  w.text(repeat(r.st.RULE1, kPageWidth)).end_line();
  r.frame.count();
  break_page_past_end(r);
  r.frame.need(5);

  // From here on no line is counted: the totals block never breaks a page.
  w.text("   TRIAL BALANCE >>>");
  amount_at(r, 27, std::fabs(r.ledger.debit.value()));
  amount_at(r, 41, std::fabs(r.ledger.credit.value()));
  amount_at(r, 55, std::fabs(r.balance_sheet.debit.value()));
  w.amount(r.total_mask, std::fabs(r.balance_sheet.credit.value()));
  w.amount(r.total_mask, std::fabs(r.income_statement.debit.value()));
  w.amount(r.total_mask, std::fabs(r.income_statement.credit.value()));
  w.end_line();
  const auto total_cents = [&r](const Cents& t) { return r.total_mask.hundredths(std::fabs(t.value())); };
  r.frame.row(r.frame.new_row("total")
                  .text("description", "TRIAL BALANCE")
                  .amount("ledger_debit", total_cents(r.ledger.debit))
                  .amount("ledger_credit", total_cents(r.ledger.credit))
                  .amount("balance_sheet_debit", total_cents(r.balance_sheet.debit))
                  .amount("balance_sheet_credit", total_cents(r.balance_sheet.credit))
                  .amount("income_statement_debit", total_cents(r.income_statement.debit))
                  .amount("income_statement_credit", total_cents(r.income_statement.credit)));

  // The net income closes the income statement into the balance sheet: a
  // profit (net credit) is a balance sheet credit and an income statement
  // debit, a loss the other way round.
  const double net = r.income_statement.net().value();
  w.text("   INCOME SUMMARY");
  Row summary = r.frame.new_row("income_summary");
  summary.text("description", "INCOME SUMMARY");
  const int64_t net_cents = r.total_mask.hundredths(std::fabs(net));
  if (net < 0) {
    amount_at(r, 69, std::fabs(net));
    amount_at(r, 83, std::fabs(net));
    summary.amount("balance_sheet_credit", net_cents).amount("income_statement_debit", net_cents);
  } else {
    amount_at(r, 55, std::fabs(net));
    amount_at(r, 97, std::fabs(net));
    summary.amount("balance_sheet_debit", net_cents).amount("income_statement_credit", net_cents);
  }
  w.end_line();
  r.frame.row(std::move(summary));

  w.tab(28).control(r.underline_shift).text(repeat(r.st.RULE2, 105)).control(codes::kEmphasisOff).control(r.underline_shift);
  // On the screen the rule line stays open for what follows.
  if (r.st.PRTDEST == "P" || text_value(r.st.PRTDEST) > 0) w.control(r.condensed_off).end_line();

  const double difference = r.ledger.net().value();
  if (difference < -0.005 || difference > 0.005) {
    w.text(" ").end_line();
    w.text("   OUT OF BALANCE BY ").amount(r.total_mask, difference).end_line();
    r.frame.row(r.frame.new_row("out_of_balance").text("description", "OUT OF BALANCE BY").amount("difference", r.total_mask, difference));
  }
  w.control(r.condensed_off).end_line();
  w.control(codes::kFormFeed).end_line();
}

// "FJP" is not the trial balance's: it leaves the file on disk.
constexpr DeliveryRow kDelivery[] = {
    {OutputKind::kScreen, Delivery::kViewer},
    {OutputKind::kPrinter, Delivery::kPrinter},
    {OutputKind::kVga, Delivery::kVga},
};

void deliver(Run& r) {
  r.frame.deliver({.report = "TB", .rows = kDelivery, .mark = PrintedMark::kWhenPrinted, .printed_position = kPrintedTrialBalance});
}

}  // namespace

void TRIALBALANCE(RunContext& ctx, std::string& clientId, std::string& outMode) {
  Run r(ctx, clientId, outMode);
  set_up(r);
  r.frame.new_page();
  account_lines(r);
  totals(r);
  deliver(r);
}

}  // namespace qlrpt
