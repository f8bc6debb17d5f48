// The account detail in its stages: the client file and fiscal period, the
// data files and the account's index entry, the page heading, the selected
// transactions, the account block with its beginning balance, one line per
// transaction, the ending block and the delivery to the printer.
#include "reports/transactions/account_detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/account_number.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/rounding.h"
#include "data/chart_file.h"
#include "data/chart_index.h"
#include "data/client_profile.h"
#include "data/fiscal_period.h"
#include "data/period_files.h"
#include "output/amount_mask.h"
#include "output/dates.h"
#include "core/cents.h"
#include "output/printer_codes.h"
#include "output/report_frame.h"
#include "output/report_writer.h"

namespace qlrpt {

namespace {

constexpr int kTransactionFile = 2;
constexpr int kChartFile = 3;
constexpr int kIndexFile = 4;
constexpr int kControlFile = 5;

constexpr int kPageLength = 55;
constexpr int kPageWidth = 80;
constexpr std::size_t kAccountWidth = 6;

constexpr std::string_view kHeading1 = " Rec. --Date--  Ref.  Explanation               Journal  --Debit--- --Credit--";
constexpr std::string_view kHeading2 = " No.            No.                              Code    ------ Amounts ------";

constexpr int kDateColumn = 7;
constexpr int kRefColumn = 17;
constexpr int kExplColumn = 23;
constexpr int kJcodeColumn = 50;
constexpr int kDebitColumn = 57;
constexpr int kCreditColumn = 69;

struct Run {
  std::string mode = "P";
  ReportFrame frame;
  RunContext& ctx;
  RunState& st;
  ReportWriter& w;
  std::string& account;
  AmountMask mask = AmountMask::parse("####,###.##");
  long long transactions = 0;  // TRANCOUNT
  long long entries = 0;       // index entries
  ChartIndexEntry entry{};     // the account's
  std::vector<long long> selected{};
  TransactionRecord transaction{};  // the line's record, read in place
  // The beginning balance and every listed amount, exactly: an ending
  // balance of zero is then exactly zero and stands in the debit column.
  Cents ending{};

  Run(RunContext& l, const std::string& c, std::string& a)
      : frame(l, c, mode), ctx(l), st(l.state()), w(frame.out()), account(a) {}
};

// ---------------------------------------------------------------- set-up

// The client file's fields, this report's defaults for those still empty,
// and its own fiscal period.
void read_client(Run& r) {
  RunState& st = r.st;
  const ClientFields client = read_client_fields(r.ctx, r.frame.client());
  if (st.CURDATE.empty()) st.CURDATE = "013199";
  if (st.FIRSTINC.empty()) st.FIRSTINC = fixed("400", kAccountWidth);
  if (st.FYEND.empty()) st.FYEND = "1231" + std::string(mid(st.CURDATE, st.CURDATE.size() >= 2 ? st.CURDATE.size() - 2 : 0));
  st.FISCALPER = fiscal_period(FiscalRule::kAccountDetail, {st.CURDATE, st.FYEND, client.periods_per_year});
}

void open_data_files(Run& r) {
  FileTable& files = r.ctx.files();
  files.close_all();
  files.open_records(kTransactionFile, r.frame.path(kTransactionFileName), kTransactionRecordLength);
  const ControlRecord control = read_control(r.ctx, kControlFile, r.frame.path(kControlFileName));
  r.transactions = std::max<long long>(control.TRANCOUNT(), 0);
  files.open_records(kChartFile, r.frame.path(kChartFileName), kChartRecordLength);
  files.open_records(kIndexFile, r.frame.path(kChartIndexFileName), kChartIndexRecordLength);
  r.entries = files.record_count(kIndexFile);
}

// The first index entry of the account; an entry without a chart record
// (COAREC zero or negative) names no account.
bool find_account(Run& r) {
  ChartIndex index;
  index.load(r.ctx.files(), kIndexFile);
  for (std::size_t p = index.at_or_after(r.account); p < static_cast<std::size_t>(index.size()); ++p) {
    const RecordNumber n = index.in_number_order(p);
    if (index.ACCTNO(n) != r.account) break;
    if (index.COAREC(n) > 0) {
      r.entry = ChartIndexEntry(index.ACCTNO(n), index.COAREC(n));
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- pages

void page_heading(Run& r) {
  ReportWriter& w = r.w;
  // Pitch and margin open line 1 of every page; their five bytes count
  // toward its TABs like any text.
  w.control(codes::kTenPitch).control(codes::left_margin(1));
  const std::string number = number_text(r.frame.page());
  w.text(" ").text(system_date_text(r.ctx.platform().today()));
  w.centred(rtrim(r.st.CLIENTNAME), kPageWidth);
  w.tab(75 - static_cast<int>(number.size())).text("Page ").text(number).end_line();
  w.centred("Detail of Account: " + rtrim(r.account), kPageWidth).end_line();
  const std::string rule(kPageWidth, '=');
  w.text(rule).end_line();
  w.text(kHeading1).end_line();
  w.text(kHeading2).end_line();
  w.text(rule).end_line();
}

// A line counted, then a new page when the count has passed the length.
void count_line(Run& r) {
  r.frame.count();
  r.frame.need(0);
}

void amount_by_side(Run& r, Row& row, double amount) {
  r.w.tab(amount >= 0 ? kDebitColumn : kCreditColumn).amount(r.mask, std::fabs(amount));
  row.amount(amount >= 0 ? "debit" : "credit", r.mask, std::fabs(amount));
}

// ---------------------------------------------------------------- lines

void select_transactions(Run& r) {
  FileTable& files = r.ctx.files();
  for (long long n = 1; n <= r.transactions; ++n)
    if (files.record(kTransactionFile, n).substr(40, kAccountWidth) == r.account) r.selected.push_back(n);
}

void account_block(Run& r) {
  const ChartRecord chart(r.ctx.files().record(kChartFile, r.entry.COAREC()));
  const std::string description = chart.ACCTDESC();
  // In the first fiscal period an income statement account still carries
  // last year's balance forward.
  const bool income = AccountNumber(r.account) >= AccountNumber(r.st.FIRSTINC);
  const double beginning = r.st.FISCALPER == 1 && income ? 0.0 : chart.BALFWD1();
  r.ending.add(beginning);

  ReportWriter& w = r.w;
  r.frame.need(3);
  const std::string number = rtrim(r.account);
  w.text(" ").text(number).text(" - ").text(description).end_line();
  r.frame.row(r.frame.new_row("account").account("account", number).text("description", description));
  count_line(r);
  // The reverse feeds lay the dashes under the account line on paper.
  const std::string dashes(3 + number.size() + rtrim(description).size(), '-');
  w.text(" ").control(codes::reverse_feed(18)).text(dashes).control(codes::reverse_feed(18)).end_line();
  w.text(" Beginning Balance:");
  Row row = r.frame.new_row("beginning_balance");
  row.account("account", number);
  amount_by_side(r, row, beginning);
  w.end_line();
  r.frame.row(std::move(row));
  count_line(r);
  if (r.entry.COAREC() > r.entries) {
    // The box says only "error", as the host's does; the run's finding says
    // what was met, for the logs and the command line.
    r.ctx.message("error");
    const std::string index = r.ctx.files().resolve(r.frame.path(kChartIndexFileName));
    r.ctx.add_finding({Finding::Kind::warning, Finding::Reason::file_torn, index,
                       index + ": the entry of account " + cp437_to_utf8(number) + " leads to chart record " +
                           std::to_string(r.entry.COAREC()) + ", past the index's " + std::to_string(r.entries) +
                           " entries; the report went on with the record it read"});
  }
}

// The explanation up to its last carriage return or line feed.
// Nearly every explanation holds neither: one search for each from the end
// tells it at once.
std::string_view explanation(const TransactionRecord& t) {
  const std::string_view expl = t.EXPL_view();
  const char* const cr = static_cast<const char*>(::memrchr(expl.data(), '\r', expl.size()));
  const char* const lf = static_cast<const char*>(::memrchr(expl.data(), '\n', expl.size()));
  const char* const last = cr == nullptr ? lf : lf == nullptr ? cr : std::max(cr, lf);
  return last == nullptr ? expl : expl.substr(0, static_cast<std::size_t>(last - expl.data()));
}

void transaction_line(Run& r, long long n) {
  r.transaction.assign(r.ctx.files().record(kTransactionFile, n));
  const TransactionRecord& t = r.transaction;
  const double amount = sound_amount(t.AMOUNT());
  ReportWriter& w = r.w;
  const std::string_view expl = explanation(t);
  w.right_aligned(n, 4).tab(kDateColumn).slashed(t.TDATE_view());
  w.tab(kRefColumn).text(t.REF_view()).tab(kExplColumn).text(expl).tab(kJcodeColumn).text(t.JCODE_view());
  Row row = r.frame.new_row("transaction");
  row.account("account", r.account).count("record", n).date("date", t.TDATE_view()).text("reference", t.REF_view());
  row.text("explanation", expl).text("journal", t.JCODE_view());
  amount_by_side(r, row, amount);
  w.end_line();
  r.frame.row(std::move(row));
  count_line(r);
  r.ending.add(amount);
}

void ending_block(Run& r) {
  ReportWriter& w = r.w;
  const double ending = r.ending.value();
  w.tab(kDebitColumn).control(codes::reverse_feed(18)).text(std::string(23, '-')).control(codes::reverse_feed(18)).end_line();
  w.text("Ending Balance: ");
  Row row = r.frame.new_row("ending_balance");
  row.account("account", r.account);
  amount_by_side(r, row, ending);
  w.end_line();
  r.frame.row(std::move(row));
  count_line(r);
  w.text(" ").end_line();
  count_line(r);
  w.text(std::string(79, '-')).end_line();
  w.control(codes::kFormFeed).end_line();
}

// The run ends with every file closed and the account box emptied for the
// next dialog of the chain.
void end_run(Run& r) {
  r.ctx.files().close_all();
  r.account.clear();
}

}  // namespace

void QLDET(RunContext& ctx, std::string& clientId, std::string& account) {
  if (clientId.empty()) return ctx.files().close_all();
  Run r(ctx, clientId, account);
  read_client(r);
  open_data_files(r);
  if (account.empty()) return end_run(r);
  account = fixed(upper(mid(account, 0, kAccountWidth)), kAccountWidth);
  if (!find_account(r)) {
    ctx.message("Invalid Account", Finding::Kind::refused, Finding::Reason::account_refused);
    return end_run(r);
  }
  r.st.PRTDEST = "P";
  r.frame.create_file(kReportFileName);

  r.frame.set_pages(kPageLength, [&r] { page_heading(r); });
  r.frame.new_page();
  select_transactions(r);
  if (r.selected.empty()) {
    // A page holding only its heading is not worth paper.
    ctx.message("NO TRANSACTIONS FOUND FOR " + account, Finding::Kind::warning, Finding::Reason::nothing_to_report);
    return end_run(r);
  }
  account_block(r);
  for (long long n : r.selected) transaction_line(r, n);
  ending_block(r);
  r.frame.deliver({.report = "DET", .rows = kPrinterOnly});
  end_run(r);
}

}  // namespace qlrpt
