// The year-to-date detail report in its stages: the client file and fiscal
// period, the period files, the chart and the accounts to visit, the page
// heading, one block per account (beginning balance, the transactions of
// each period file in turn, the total and the ending balance), the closing
// note and the delivery.
#include "reports/transactions/ytd_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/account_number.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/rounding.h"
#include "data/chart_file.h"
#include "data/chart_index.h"
#include "data/client_profile.h"
#include "data/fiscal_period.h"
#include "data/ytd_detail.h"
#include "output/amount_mask.h"
#include "output/dates.h"
#include "core/cents.h"
#include "output/printer_codes.h"
#include "output/report_frame.h"
#include "output/report_writer.h"
#include "output/rules.h"

namespace qlrpt {

namespace {

constexpr int kChartFile = 2;
constexpr int kIndexFile = 3;
// The year-to-date detail writes under its own number, not 15.
constexpr int kYtdReportFileNumber = 16;
constexpr std::string_view kDiskFileName = "QLYTD.DSK";
constexpr int kMaxPeriods = 13;

constexpr int kPrintedPageLength = 54;
constexpr int kScreenPageLength = 16;
constexpr int kPageWidth = 80;
constexpr std::size_t kAccountWidth = 6;

constexpr std::string_view kTitle = "Y e a r - T o - D a t e    D e t a i l";
constexpr std::string_view kHeading1 = "--Date-- Refer.   Jrnl  Explanation                     ---Debit---  --Credit--";
constexpr std::string_view kHeading2 = "         Number                                         ------- Amounts -------";
constexpr std::string_view kClosing1 = " This Report contains YTD Detail Transactions based on the Options for saving";
constexpr std::string_view kClosing2 = " YTD Data you have set up in the Client File and Chart of Accounts File. ";

constexpr int kRefColumn = 10;
constexpr int kJcodeColumn = 19;
constexpr int kExplColumn = 25;
constexpr int kDebitColumn = 56;
constexpr int kCreditColumn = 68;

struct PeriodFile {
  YtdDetailFile file;
  std::string pp;      // the period as two digits
  long long next = 1;  // the cursor: next record number to read
};

// The account being listed and its running figures.
struct Account {
  long long entry = 0;  // index entry number: its visit
  ChartRecord chart{};
  std::string number{};  // ACCTNO of the chart record itself
  double beginning = 0;
  Cents balance{};  // the beginning balance and every listed amount
  Cents listed{};   // the listed amounts alone
  bool started = false;
};

struct Run {
  ReportFrame frame;
  RunContext& ctx;
  RunState& st;
  ReportWriter& w;
  AmountMask mask = AmountMask::parse("#,###,###.##");
  bool printer = false;
  std::vector<PeriodFile> periods{};
  std::vector<int16_t> coarec{};  // COAREC of each index entry, 0 when not visited
  // Account number -> the index entry that lists it (its first visit). A
  // record of an account with no visit to come, or whose visit is past, is
  // left out alone instead of holding up the rest of its file.
  ChartIndex visits{};
  TransactionRecord record{};  // the period file's record at a cursor, read in place

  Run(RunContext& l, const std::string& c, std::string& m)
      : frame(l, c, m, kYtdReportFileNumber), ctx(l), st(l.state()), w(frame.out()) {}

  bool one_account() const { return st.YTDSCOPE == "1"; }
};

// ---------------------------------------------------------------- set-up

// False (after the message) when the client file could not be read.
bool read_client(Run& r) {
  RunState& st = r.st;
  std::optional<ClientFields> client;
  const auto message = [&](int number) { r.ctx.message("Error " + number_text(number) + " encountered."); };
  if (!r.frame.run_guarded([&] { client = read_client_fields(r.ctx, r.frame.client()); }, message)) return false;
  if (st.FYEND.empty()) st.FYEND = "1231";
  if (st.CURDATE.empty()) st.CURDATE = "013195";
  if (st.FIRSTINC.empty()) st.FIRSTINC = fixed("400", kAccountWidth);
  st.FISCALPER = fiscal_period(FiscalRule::kYearToDate, {st.CURDATE, st.FYEND, client->periods_per_year, client->record1});
  return true;
}

// The files of periods 1 to FISCALPER that exist with something in them.
bool open_period_files(Run& r) {
  const int last = std::min<int>(r.st.FISCALPER, kMaxPeriods);
  for (int p = 1; p <= last; ++p)
    if (std::optional<YtdDetailFile> f = YtdDetailFile::open(r.ctx.files(), r.frame.client(), p))
      r.periods.push_back({std::move(*f), two_digits(p)});
  if (!r.periods.empty()) return true;
  r.ctx.files().close_all();
  r.ctx.message("No YTD Detail Files Found", Finding::Kind::warning, Finding::Reason::nothing_to_report);
  r.ctx.platform().sleep_ms(200);
  return false;
}

// The index entries whose accounts the report lists: posting accounts with
// a chart record, not deleted, and the one account of scope "1".
void find_visits(Run& r) {
  FileTable& files = r.ctx.files();
  files.open_records(kChartFile, r.frame.path(kChartFileName), kChartRecordLength);
  files.open_records(kIndexFile, r.frame.path(kChartIndexFileName), kChartIndexRecordLength);
  ChartIndex index;
  index.load(files, kIndexFile);
  r.coarec.assign(static_cast<std::size_t>(index.size()), 0);
  const std::string wanted = rtrim(r.st.YTDACCT);
  for (RecordNumber j = 1; j <= index.size(); ++j) {
    const int16_t coarec = index.COAREC(j);
    if (coarec <= 0) continue;
    const ChartRecord chart(files.record(kChartFile, coarec));
    if (!chart.is_posting_account() || chart.is_deleted()) continue;
    if (r.one_account() && rtrim(chart.ACCTNO()) != wanted) continue;
    r.coarec[static_cast<std::size_t>(j - 1)] = coarec;
    r.visits.add(chart.ACCTNO_view(), static_cast<int16_t>(j));
  }
  r.visits.finish();
}

void page_heading(Run& r);

// "S" comes back as "C"; "P" and "D" end with a form feed and have printed
// pages of 54 lines, "C" screen pages of 16.
void open_report_file(Run& r) {
  if (r.frame.mode().is(OutputKind::kScreen)) r.frame.set_mode("C");
  const OutputMode& mode = r.frame.mode();
  r.printer = mode.is(OutputKind::kPrinter);
  if (mode.is(OutputKind::kPrinter) || mode.is(OutputKind::kCopy)) {
    r.frame.create_file(kReportFileName);
  } else if (mode.is(OutputKind::kDisk)) {
    r.frame.create_file(kDiskFileName);
  }
  r.frame.set_page_start(r.printer ? PageStart::kFormFeed : PageStart::kNothing);
  r.frame.set_pages(mode.is(OutputKind::kCopy) ? kScreenPageLength : kPrintedPageLength, [&r] { page_heading(r); });
}

// ---------------------------------------------------------------- pages

// RPTDATE as MM/DD/YYYY-style pieces unless it holds its own separators;
// an empty one gives way to CURDATE.
std::string heading_date(const RunState& st) {
  const std::string& d = st.RPTDATE.empty() ? st.CURDATE : st.RPTDATE;
  if (d.size() >= 3 && (d[2] == '/' || d[2] == '-')) return d;
  return std::string(mid(d, 0, 2)) + "/" + std::string(mid(d, 2, 2)) + "/" + fixed(mid(d, 4, 4), 4);
}

void double_rule(Run& r) { r.w.text(repeat(r.st.RULE2, 79)).control(codes::kEmphasisOff).end_line(); }

void page_heading(Run& r) {
  RunState& st = r.st;
  ReportWriter& w = r.w;
  use_printer_rules(st);
  if (r.printer) {
    w.control(codes::kPageSetupK).control(codes::kPageSetupY).end_line();
    w.control(codes::kTenPitch).control(codes::left_margin(2));
  }
  w.end_line();
  const std::string number = number_text(r.frame.page());
  w.text(heading_date(st)).centred(rtrim(st.CLIENTNAME), kPageWidth);
  w.tab(75 - static_cast<int>(number.size())).text("Page ").text(number).end_line();
  if (!st.CLIENTNAME2.empty()) w.centred(rtrim(st.CLIENTNAME2), kPageWidth).end_line();
  w.centred(kTitle, kPageWidth).end_line();
  if (r.one_account() && !trim(st.YTDACCT).empty()) w.centred("Account: " + rtrim(st.YTDACCT), kPageWidth).end_line();
  double_rule(r);
  w.text(kHeading1).end_line();
  w.text(kHeading2).end_line();
  double_rule(r);
  r.frame.lines() = st.CLIENTNAME2.empty() ? 6 : 7;
}

void continuation_line(Run& r, const Account& a) {
  r.w.text(rtrim(a.number)).text(" ").control(codes::kUnderlineOn).text("continued").control(codes::kUnderlineOff).end_line();
  r.frame.count();
}

// A line counted; past the page's end a new page, which goes on with the
// account's continuation line.
void count_and_continue(Run& r, const Account& a) {
  r.frame.count();
  if (r.frame.need(0)) continuation_line(r, a);
}

void amount_by_side(Run& r, Row& row, int column, double amount) {
  r.w.tab(column).amount(r.mask, std::fabs(amount));
  row.amount(column == kDebitColumn ? "debit" : "credit", r.mask, std::fabs(amount));
}

int64_t period_number(std::string_view pp) { return static_cast<int64_t>(text_value(pp)); }

// ---------------------------------------------------------------- accounts

// The balance brought forward into the period pp: the first file's
// beginning counts for balance sheet accounts and the first income
// account; a later file's only for balance sheet accounts below FIRSTINC.
double beginning_balance(const Run& r, const Account& a, std::size_t file) {
  const int pp = static_cast<int>(text_value(r.periods[file].pp));
  const double brought = a.chart.BALFWD(r.st.FISCALPER - pp + 1);
  const AccountNumber number(a.number), first_income(r.st.FIRSTINC);
  if (file == 0) return number > first_income ? 0.0 : brought;
  return number < first_income ? brought : 0.0;
}

void account_block(Run& r, Account& a, std::size_t file) {
  ReportWriter& w = r.w;
  const std::string description = a.chart.ACCTDESC();
  a.beginning = beginning_balance(r, a, file);
  a.balance.add(a.beginning);
  a.started = true;

  w.text(fixed(a.number, kAccountWidth)).text(" ").text(description).end_line();
  r.frame.row(r.frame.new_row("account").account("account", a.number).text("description", description));
  // On paper the rule falls under the account line; it is not counted.
  const std::string rule = repeat(r.st.RULE1, 7 + rtrim(description).size());
  w.control(codes::reverse_feed(18)).text(rule).control(codes::reverse_feed(18)).end_line();
  r.frame.count();
  r.frame.need(0);
  w.text("   Beginning Balance Period ").text(r.periods[file].pp);
  Row row = r.frame.new_row("beginning_balance");
  row.account("account", a.number).count("period", period_number(r.periods[file].pp));
  amount_by_side(r, row, a.beginning >= 0 ? kDebitColumn : kCreditColumn, a.beginning);
  w.end_line();
  r.frame.row(std::move(row));
  count_and_continue(r, a);
}

void transaction_line(Run& r, Account& a, const TransactionRecord& t, const std::string& pp) {
  const double amount = sound_amount(t.AMOUNT());
  // Split once: the printed figure and both totals take the same parts.
  const Cents parts = Cents::split(amount);
  // The explanation with its control bytes (a carriage return) as blanks,
  // laid out on the stack: a line of every record.
  const std::string_view text = t.EXPL_view();
  char expl[32];
  const std::size_t n = std::min(text.size(), sizeof expl);
  for (std::size_t i = 0; i < n; ++i) expl[i] = static_cast<unsigned char>(text[i]) < 28 ? ' ' : text[i];

  ReportWriter& w = r.w;
  const std::string_view explanation(expl, n);
  w.slashed(t.TDATE_view()).tab(kRefColumn).text(pp).text("-").text(t.REF_view());
  w.tab(kJcodeColumn).text(t.JCODE_view()).tab(kExplColumn).text(explanation);
  Row row = r.frame.new_row("transaction");
  row.account("account", a.number).count("period", period_number(pp)).date("date", t.TDATE_view()).text("reference", t.REF_view());
  row.text("journal", t.JCODE_view()).text("explanation", explanation);
  amount_by_side(r, row, amount > 0 ? kDebitColumn : kCreditColumn, parts.value());
  w.end_line();
  r.frame.row(std::move(row));
  a.balance.add(parts);
  a.listed.add(parts);
  count_and_continue(r, a);
}

// The account's records of every period file from its cursor on, until a
// record of an account still to come.
void list_transactions(Run& r, Account& a) {
  for (std::size_t f = 0; f < r.periods.size(); ++f) {
    PeriodFile& period = r.periods[f];
    for (; period.next <= period.file.records(); ++period.next) {
      r.record.assign(period.file.record(period.next));
      const TransactionRecord& t = r.record;
      const RecordNumber visit = r.visits.find(t.ACCTNO_view());
      if (visit == 0 || r.visits.record(visit) < a.entry) continue;
      if (r.visits.record(visit) > a.entry) break;
      if (!a.started) account_block(r, a, f);
      transaction_line(r, a, t, period.pp);
    }
  }
}

// An account whose balances, postings and listed amounts are all zero has
// nothing to close.
bool all_zero(const Run& r, const Account& a) {
  for (int k = 1; k <= 3; ++k)
    if (a.chart.CURPOST(k) != 0) return false;
  for (int k = 1; k <= std::min<int>(r.st.FISCALPER, 12); ++k)
    if (a.chart.BALFWD(k) != 0) return false;
  return a.beginning == 0 && a.balance.value() == 0;
}

void ending_block(Run& r, const Account& a) {
  if (all_zero(r, a)) return;
  ReportWriter& w = r.w;
  const double ending = a.balance.value();
  const double total = a.listed.value();
  const int column = ending >= 0 ? kDebitColumn : kCreditColumn;
  const std::string rule = repeat(r.st.RULE1, 25);
  w.tab(kDebitColumn).text(rule).end_line();
  w.text("  YTD Detail Transaction Total ");
  Row listed = r.frame.new_row("transaction_total");
  listed.account("account", a.number);
  amount_by_side(r, listed, total >= 0 ? kDebitColumn : kCreditColumn, total);
  w.end_line();
  r.frame.row(std::move(listed));
  w.tab(kDebitColumn).text(rule).end_line();
  w.text("    Ending balance: ");
  Row balance = r.frame.new_row("ending_balance");
  balance.account("account", a.number);
  amount_by_side(r, balance, column, ending);
  w.end_line();
  r.frame.row(std::move(balance));
  w.tab(column).text(repeat(r.st.RULE2, 12)).control(codes::kEmphasisOff).end_line();
  w.end_line();
  r.frame.count(6);
  r.frame.need(0);
}

void list_accounts(Run& r) {
  FileTable& files = r.ctx.files();
  for (std::size_t j = 1; j <= r.coarec.size(); ++j) {
    if (j == 1) {
      r.frame.new_page();
    } else {
      r.frame.need(0);
    }
    const int16_t coarec = r.coarec[j - 1];
    if (coarec <= 0) continue;
    Account a{.entry = static_cast<long long>(j), .chart = ChartRecord(files.record(kChartFile, coarec))};
    a.number = a.chart.ACCTNO();
    list_transactions(r, a);
    if (a.started) ending_block(r, a);
  }
}

// ---------------------------------------------------------------- closing

void closing(Run& r) {
  r.w.text(kClosing1).end_line();
  r.w.text(kClosing2).end_line();
  if (!r.frame.mode().is(OutputKind::kCopy)) r.w.control(codes::kFormFeed).end_line();
  // The period files are held outside the file table: they close with the
  // rest before the printer is asked for.
  r.periods.clear();
  r.frame.deliver({.report = "YTD", .rows = kPrinterOnly});
}

}  // namespace

void LEDYD(RunContext& ctx, std::string& clientId, std::string& outMode) {
  ctx.files().close_all();
  if (clientId.empty()) {
    ctx.message("Invalid Client ID ", Finding::Kind::error, Finding::Reason::no_client);
    return ctx.files().close_all();
  }
  if (outMode.empty()) outMode = "P";
  Run r(ctx, clientId, outMode);
  if (!read_client(r)) return;
  if (!open_period_files(r)) return;
  find_visits(r);
  open_report_file(r);
  list_accounts(r);
  closing(r);
}

}  // namespace qlrpt
