// The detailed ledger in its stages: set-up, page heading, the sorted keys of
// the period's transactions, the walk over the chart index with one block
// per account (heading, transaction lines, ending balance and posting
// check), the totals, the control record and the delivery.
#include "reports/transactions/ledger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/account_number.h"
#include "core/radix_sort.h"
#include "data/chart_file.h"
#include "data/chart_index.h"
#include "data/period_files.h"
#include "data/client_profile.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "output/amount_mask.h"
#include "output/dates.h"
#include "output/kept_text.h"
#include "core/cents.h"
#include "output/rules.h"
#include "output/report_frame.h"
#include "output/printer_codes.h"
#include "output/report_writer.h"
#include "core/rounding.h"
#include "data/ytd_writer.h"
#include "output/report_file.h"

namespace qlrpt {

namespace {

constexpr int kTransactionFile = 2;
constexpr int kChartFile = 3;
constexpr int kIndexFile = 4;
constexpr int kControlFile = 5;

constexpr int kPageLength = 55;
constexpr int kPageWidth = 80;
constexpr std::size_t kRuleWidth = 79;
constexpr std::size_t kTotalsRuleWidth = 80;

constexpr std::string_view kTitle = "D E T A I L E D    L E D G E R";
constexpr std::string_view kHeading1 = "Rec.  --Date--  Ref.  Explanation    Transact.   JRNL    ------ Amounts -------";
constexpr std::string_view kHeading2 = "No.             No.                  Total        No.    ---Debit--- --Credit--";
constexpr std::string_view kCaution = "CAUTION: CURRENT TRANSACTIONS IN CHART OF ACCOUNTS TOTAL ";
constexpr std::string_view kMemoNote = "Memo Entries (Account entered as '*') are not shown on this report - See Journal";

// Columns of the account and transaction lines.
constexpr int kDebitBalanceColumn = 55;
constexpr int kCreditBalanceColumn = 67;
constexpr int kAccountTotalColumn = 33;
constexpr int kDateColumn = 7;
constexpr int kRefColumn = 17;
constexpr int kExplColumn = 23;
constexpr std::size_t kExplWidth = 27;
constexpr int kJcodeColumn = 50;
constexpr int kDebitColumn = 57;
constexpr int kCreditColumn = 69;

struct Masks {
  MaskPair balance = MaskPair::parse("##,###,###.##", "##########.##");
  MaskPair amount = MaskPair::parse("####,###.##", "########.##");
  AmountMask caution = AmountMask::parse("####,###,###.##");
  MaskPair total = MaskPair::parse("####,###.## ", "########.## ");
  AmountMask difference = AmountMask::parse("###,###,###.##");
};

// The listed account: its index number and the chart fields the ledger uses.
struct Account {
  std::string number;  // ACCTNO of the index entry, 6 characters
  std::string description;
  std::string ytdflag;
  double beginning = 0;
  std::array<double, 3> posts{};

  double postings() const { return posts[0] + posts[1] + posts[2]; }
};

// A sort key: the account number's 6 bytes, then the record number, as one
// integer whose order is the byte order of the host's 8-byte keys.
using Key = uint64_t;
Key make_key(std::string_view account, RecordNumber record) {
  return AccountNumber(account).key(static_cast<uint16_t>(record));
}
RecordNumber key_record(Key k) { return static_cast<RecordNumber>(k & 0xFFFF); }

struct Run {
  ReportFrame frame;
  RunContext& ctx;
  RunState& st;
  const std::string& client;
  ReportWriter& w;
  Masks masks{};
  bool memo_note = false;

  std::vector<Key> keys{};
  // The period's transaction records by record number, record n at
  // (n - 1) x 54: read once, in file order, while the keys are gathered, and
  // listed from here in key order.
  std::unique_ptr<char[]> records{};
  // One flag per key: the transaction was already listed under an account
  // (a second index entry of the same account finds none).
  std::vector<char> listed{};

  Account account{};
  Cents account_total{};
  Cents debits{};
  Cents credits{};

  // The current transaction: a key position and its record, or none.
  std::size_t key_at = 0;
  std::size_t key_end = 0;
  bool have_transaction = false;
  TransactionRecord transaction{};
  ChartRecord chart{};  // of the account being fetched, one buffer for all
  ChartIndex index{};   // the chart index, read once
  RecordNumber record = 0;  // of the transaction fetched

  std::optional<YtdDetailWriter> ytd{};
  // The heading's period phrase and rule, the same on every page.
  KeptText period_phrase{};
  KeptText rule{};

  Run(RunContext& l, const std::string& c, std::string& m)
      : frame(l, c, m), ctx(l), st(l.state()), client(c), w(frame.out()) {}
};

void page_heading(Run& r);

// ---------------------------------------------------------------- set-up

// PX and FJP name their own report file.
void open_report_file(Run& r) {
  r.frame.open_mode_file();
  r.frame.set_pages(kPageLength, [&r] { page_heading(r); });
}

RecordNumber open_data_files(Run& r) {
  FileTable& files = r.ctx.files();
  files.open_records(kTransactionFile, client_path(r.client, kTransactionFileName), kTransactionRecordLength);
  const ControlRecord control = read_control(r.ctx, kControlFile, client_path(r.client, kControlFileName));
  files.open_records(kChartFile, client_path(r.client, kChartFileName), kChartRecordLength);
  files.open_records(kIndexFile, client_path(r.client, kChartIndexFileName), kChartIndexRecordLength);
  r.index.load(files, kIndexFile);
  return std::max<RecordNumber>(control.TRANCOUNT(), 0);
}

// The file of the current fiscal period as LOADCLIENT computed it; with the
// option off the writer leaves the file alone.
void start_ytd_detail(Run& r) { r.ytd.emplace(r.ctx, r.client, r.st.YTDOPT, r.st.FISCALPER); }

// ---------------------------------------------------------------- page heading

bool non_blank(std::string_view s) { return s.find_first_not_of(' ') != std::string_view::npos; }

// A control character left at the end of a name line would reach the printer.
void clean_name_end(std::string& name) {
  if (!name.empty() && static_cast<unsigned char>(name.back()) < 28) name.back() = ' ';
  const std::size_t end = name.find_last_not_of(' ');
  name.erase(end == std::string::npos ? 0 : end + 1);
}

void page_heading(Run& r) {
  RunState& st = r.st;
  ReportWriter& w = r.w;
  if (st.PRTDEST != "S") {
    w.control(codes::kPageSetupK).control(codes::kPageSetupY).end_line();
    w.control(codes::kTenPitch).control(codes::left_margin(2));
    use_printer_rules(st);
  }
  if (st.RPTDATE.empty()) st.RPTDATE = st.CURDATE;
  if (st.RPTDATE.empty()) st.RPTDATE = system_date_text(r.ctx.platform().today());
  w.text(short_date(st.RPTDATE)).end_line();

  CLEANTEXT(st.CLIENTNAME);
  clean_name_end(st.CLIENTNAME);
  if (!st.CLIENTNAME2.empty()) clean_name_end(st.CLIENTNAME2);

  // The reverse feed puts the name on the date's line on paper; its three
  // bytes count toward the TAB of the page number all the same.
  const std::string page_number = number_digits(r.frame.page());
  w.tab(centre_column(kPageWidth, st.CLIENTNAME.size())).control(codes::reverse_feed(36)).text(st.CLIENTNAME);
  w.tab(75 - static_cast<int>(page_number.size())).text("Page ").text(page_number).end_line();

  w.text("ID: ").text(r.client);
  if (non_blank(st.CLIENTNAME2) && non_blank(st.CLIENTLINE3) && non_blank(st.CLIENTLINE4))
    w.centred(st.CLIENTNAME2, kPageWidth);
  w.end_line();
  w.tab(25).text(kTitle).end_line();
  w.centred(r.period_phrase.of(st.CURDATE, [&st] { return upper(period_ending_phrase(st.CURDATE)); }), kPageWidth).end_line();
  const std::string& rule = r.rule.of(st.RULE1, [&st] { return repeat(st.RULE1, kRuleWidth); });
  w.text(rule).end_line();
  w.text(kHeading1).end_line();
  w.text(kHeading2).end_line();
  w.text(rule).end_line();
  r.frame.lines() = st.PRTDEST == "S" ? 7 : 8;
}

void new_page_when_full(Run& r) { r.frame.need(0); }

// Counts a line written and starts a new page when the count has passed the
// page length.
void count_line(Run& r) {
  r.frame.count();
  new_page_when_full(r);
}

// ---------------------------------------------------------------- gathering

// One key per non-memo transaction; a record whose account starts with "*" is
// a memo entry and only arms the closing note.
void gather_transactions(Run& r, RecordNumber count) {
  FileTable& files = r.ctx.files();
  constexpr std::size_t kLength = kTransactionRecordLength;
  constexpr std::size_t kAccountAt = 40;
  // A short record is completed with zero bytes; a whole one, as the file
  // table hands them out, is copied over bytes never set before.
  const std::size_t records = static_cast<std::size_t>(std::max<RecordNumber>(count, 0));
  r.records = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(records, 1) * kLength);
  r.keys.reserve(records);
  for (RecordNumber n = 1; n <= count; ++n) {
    const std::string_view rec = files.record(kTransactionFile, n);
    char* at = r.records.get() + static_cast<std::size_t>(n - 1) * kLength;
    const std::size_t got = std::min(rec.size(), kLength);
    if (got > 0) std::memcpy(at, rec.data(), got);
    if (got < kLength) std::memset(at + got, 0, kLength - got);
    const std::string_view account(at + kAccountAt, 6);
    if (account[0] == '*') {
      r.memo_note = true;
      continue;
    }
    r.keys.push_back(make_key(account, n));
  }
  radix_sort(r.keys);
  r.listed.assign(r.keys.size(), 0);
}

// ---------------------------------------------------------------- fetching

// Index entry n as an account to list, or false when the entry is skipped:
// no chart record (COAREC zero or negative), not a posting account, deleted.
bool fetch_account(Run& r, RecordNumber n) {
  FileTable& files = r.ctx.files();
  const int16_t coarec = r.index.COAREC(n);
  if (coarec <= 0) return false;
  r.chart.assign(files.record(kChartFile, coarec));
  const ChartRecord& chart = r.chart;
  if (!chart.is_posting_account() || chart.is_deleted()) return false;

  Account& a = r.account;
  a.number = r.index.ACCTNO(n);
  // Into the strings of the account before: no allocation per account.
  a.description.assign(chart.ACCTDESC_view());
  a.ytdflag.assign(chart.YTDFLAG_view());
  a.posts = {chart.CURPOST1(), chart.CURPOST2(), chart.CURPOST3()};
  // In the first fiscal period an income statement account still carries
  // last year's balance forward.
  const bool income = AccountNumber(a.number) >= AccountNumber(r.st.FIRSTINC);
  a.beginning = r.st.FISCALPER == 1 && income ? 0.0 : chart.BALFWD1();
  r.frame.need(3);
  return true;
}

// ACCTNO without surrounding blanks is "*".
bool is_memo_account(std::string_view account) {
  const std::size_t b = account.find_first_not_of(' ');
  return b != std::string_view::npos && account[b] == '*' &&
         account.find_first_not_of(' ', b + 1) == std::string_view::npos;
}

// The next transaction of the current account from key_at on. A record whose
// account, trimmed, is "*" is passed over.
void fetch_transaction(Run& r) {
  r.have_transaction = false;
  for (; r.key_at < r.key_end; ++r.key_at) {
    const RecordNumber n = key_record(r.keys[r.key_at]);
    const std::size_t at = static_cast<std::size_t>(n - 1) * kTransactionRecordLength;
    r.transaction.assign(std::string_view(r.records.get() + at, kTransactionRecordLength));
    if (is_memo_account(r.transaction.ACCTNO_view())) continue;
    r.record = n;
    r.have_transaction = true;
    return;
  }
}

// The first position in [lo, hi) whose key is not before the bound, or hi.
template <class Before>
std::size_t first_not_before(const std::vector<Key>& keys, std::size_t lo, std::size_t hi, Before before) {
  const auto at = [&keys](std::size_t i) { return keys.begin() + static_cast<std::ptrdiff_t>(i); };
  return static_cast<std::size_t>(std::partition_point(at(lo), at(hi), before) - keys.begin());
}

// The same from `from` to the end, when every key before `from` is before
// the bound: steps of 1, 2, 4 ... then a binary search.
template <class Before>
std::size_t gallop(const std::vector<Key>& keys, std::size_t from, Before before) {
  std::size_t lo = from, hi = from, step = 1;
  while (hi < keys.size() && before(keys[hi])) {
    lo = hi + 1;
    hi += step;
    step *= 2;
  }
  return first_not_before(keys, lo, std::min(hi, keys.size()), before);
}

// The keys of the account's transactions not yet listed. Looked up by account
// number, so that a transaction of an account that is not listed (missing
// from the index, deleted, not a posting account) is left out alone instead
// of holding up every transaction sorted after it.
//
// The index is mostly in account order, so the search starts where the last
// account's keys ended and widens from there.
void find_transactions(Run& r) {
  const std::vector<Key>& keys = r.keys;
  const Key low = make_key(r.account.number, 0);
  const Key high = low | 0xFFFF;
  const auto below_low = [low](Key k) { return k < low; };
  const std::size_t hint = std::min(r.key_end, keys.size());
  const bool after_hint = hint == 0 || keys[hint - 1] < low;
  r.key_at = after_hint ? gallop(keys, hint, below_low) : first_not_before(keys, 0, hint, below_low);
  r.key_end = gallop(keys, r.key_at, [high](Key k) { return k <= high; });
  if (r.key_at < r.key_end && r.listed[r.key_at]) r.key_at = r.key_end;
}

// ---------------------------------------------------------------- lines


void balance_at_side(ReportWriter& line, Row& row, double balance, const AmountMask& mask) {
  line.tab(balance >= 0 ? kDebitBalanceColumn : kCreditBalanceColumn).amount(mask, std::fabs(balance));
  row.amount(balance >= 0 ? "debit" : "credit", mask, std::fabs(balance));
}

std::string_view without_trailing_blanks(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return s.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

void account_heading(Run& r) {
  const Account& a = r.account;
  r.frame.need(1);
  ReportWriter& line = r.w;
  line.text(without_trailing_blanks(a.number)).text(" - ").text(a.description).end_line();
  r.frame.row(r.frame.new_row("account").account("account", a.number).text("description", a.description));
  r.frame.count();
  line.text("      Beginning Balance:");
  const bool wide = a.beginning >= 100'000'000.0 || a.beginning <= -10'000'000.0;
  Row row = r.frame.new_row("beginning_balance");
  row.account("account", a.number);
  balance_at_side(line, row, a.beginning, r.masks.balance.pick(wide));
  line.end_line();
  r.frame.row(std::move(row));
  count_line(r);
}

void continuation_line(Run& r) {
  r.w.text(rtrim(r.account.number)).text(" ").text(rtrim(r.account.description)).text(" ");
  r.w.control(codes::kUnderlineOn).text("CONTINUED").control(codes::kUnderlineOff).end_line();
  r.frame.count();
}

void transaction_line(Run& r) {
  const TransactionRecord& t = r.transaction;
  ReportWriter& w = r.w;
  // A carriage return in the last place is cut; the rest is padded with
  // blanks to the column's width.
  std::string_view expl_read = t.EXPL_view();
  if (expl_read[24] == '\r') expl_read.remove_suffix(1);
  char expl[kExplWidth];
  std::fill(std::copy(expl_read.begin(), expl_read.end(), expl), expl + kExplWidth, ' ');
  const std::string_view date = t.TDATE_view();
  const double amount = t.AMOUNT();
  const AmountMask& mask = r.masks.amount.by_size(amount, 1'000'000.0);

  ReportWriter& line = w;
  line.right_aligned(r.record, 4);
  line.tab(kDateColumn).slashed(date);
  line.tab(kRefColumn).text(t.REF_view());
  line.tab(kExplColumn).text(std::string_view(expl, kExplWidth));
  line.tab(kJcodeColumn).text(t.JCODE_view());
  Row row = r.frame.new_row("transaction");
  row.account("account", r.account.number).count("record", r.record).date("date", date).text("reference", t.REF_view());
  row.text("explanation", std::string_view(expl, kExplWidth)).text("journal", t.JCODE_view());
  if (amount >= 0) {
    line.tab(kDebitColumn).amount(mask, amount);
    row.amount("debit", mask, amount);
  } else {
    line.tab(kCreditColumn).amount(mask, -amount);
    row.amount("credit", mask, -amount);
  }
  line.end_line();
  r.frame.row(std::move(row));
  r.frame.count();
  if (r.frame.need(0)) continuation_line(r);

  // One split of the amount serves both totals it adds to.
  const Cents parts = Cents::split(amount);
  r.account_total.add(parts);
  if (amount >= 0) {
    r.debits.add(parts);
  } else {
    r.credits.subtract(parts);
  }
  if (r.ytd->saves(r.account.ytdflag)) r.ytd->append(t.bytes());
}

// The ending balance and the check of the chart's own postings against the
// transactions listed.
void ending_balance(Run& r) {
  Account& a = r.account;
  const double total = r.account_total.value();
  const double ending = a.beginning + total;
  const AmountMask& mask = r.masks.balance.by_size(ending, 10'000'000.0);
  ReportWriter& line = r.w;
  line.text("      Ending Balance:").tab(kAccountTotalColumn).amount(mask, total);
  Row row = r.frame.new_row("ending_balance");
  row.account("account", a.number).amount("transaction_total", mask, total);
  balance_at_side(line, row, ending, mask);
  line.end_line();
  r.frame.row(std::move(row));
  count_line(r);

  if (std::fabs(total - a.postings()) > 0.005) {
    r.w.text(kCaution).amount(r.masks.caution, a.postings()).end_line();
    r.frame.row(r.frame.new_row("caution").account("account", a.number).amount("chart_postings", r.masks.caution, a.postings()));
    count_line(r);
  }
  r.account_total.clear();
  a.beginning = 0;
  a.posts = {};
  r.w.end_line();
  count_line(r);
}

void list_account(Run& r) {
  find_transactions(r);
  const std::size_t first = r.key_at;
  fetch_transaction(r);
  const Account& a = r.account;
  if (a.beginning == 0 && a.posts[0] == 0 && a.posts[1] == 0 && a.posts[2] == 0 && !r.have_transaction) return;

  account_heading(r);
  while (r.have_transaction) {
    transaction_line(r);
    ++r.key_at;
    fetch_transaction(r);
    if (r.frame.need(0) && r.have_transaction) continuation_line(r);
  }
  std::fill(r.listed.begin() + static_cast<std::ptrdiff_t>(first), r.listed.begin() + static_cast<std::ptrdiff_t>(r.key_end), 1);
  ending_balance(r);
}

void list_accounts(Run& r) {
  for (RecordNumber n = 1; n <= r.index.size(); ++n) {
    if (!fetch_account(r, n)) continue;
    list_account(r);
    new_page_when_full(r);
  }
}

// ---------------------------------------------------------------- totals

// debits - credits from the exact parts, so that equal totals of any size
// give exactly zero.
double difference(const Cents& debits, const Cents& credits) {
  return (debits - credits).value();
}

void totals(Run& r) {
  ReportWriter& w = r.w;
  const RunState& st = r.st;
  if (r.frame.lines() > 7) {
    w.control(codes::reverse_feed(18)).text(repeat(st.RULE1, kTotalsRuleWidth)).end_line();
    count_line(r);
  }
  w.end_line();
  count_line(r);

  const double debit = r.debits.value();
  const double credit = r.credits.value();
  // Either total past the grouped mask's range takes both to the wide one, so
  // that the two columns stay aligned.
  const bool wide = debit > 999'999.99 || credit > 999'999.99;
  const AmountMask& mask = r.masks.total.pick(wide);
  w.tab(21).text("Total Current Month Postings").tab(kDebitColumn).amount(mask, debit).amount(mask, credit).end_line();
  r.frame.row(r.frame.new_row("total").text("description", "Total Current Month Postings").amount("debit", mask, debit).amount("credit", mask, credit));
  count_line(r);

  const std::string rule = repeat(st.RULE2, 11);
  w.tab(kDebitColumn).control(codes::reverse_feed(18)).text(rule).control(codes::kEmphasisOff);
  w.text(" ").text(rule).control(codes::kEmphasisOff).end_line();
  count_line(r);

  const double d = difference(r.debits, r.credits);
  const double bound = static_cast<double>(0.01f);
  if (d >= bound || d < -bound) {
    w.tab(25).text("OUT OF BALANCE BY ").amount(r.masks.difference, d).end_line();
    r.frame.row(r.frame.new_row("out_of_balance").text("description", "OUT OF BALANCE BY").amount("difference", r.masks.difference, d));
    count_line(r);
  }
  if (r.memo_note) {
    w.text(repeat(st.RULE1, kTotalsRuleWidth)).end_line();
    w.text(kMemoNote).end_line();
    r.frame.count(2);
  }
}

// ---------------------------------------------------------------- control record, delivery

// The year-to-date detail file is committed once the report file is closed
// whole (a report that failed keeps the previous file); the ledger is marked
// printed whatever the mode.
void finish(Run& r) {
  if (r.frame.close_files()) r.ytd->commit();
  r.frame.deliver({.report = "LEDG", .mark = PrintedMark::kAlways, .printed_position = kPrintedLedger});
}

}  // namespace

void PRINTLEDGER(RunContext& ctx, std::string& clientId, std::string& outMode, int16_t& /*option*/) {
  // The ledger traps nothing: a failing operation has no effect, even when
  // the caller armed a handler of its own.
  Failures::Disarmed own_failures(ctx.failures());
  LOADCLIENT(ctx, clientId);
  ctx.state().LEDGCLIENT = clientId;
  Run r(ctx, clientId, outMode);
  open_report_file(r);
  const RecordNumber count = open_data_files(r);
  start_ytd_detail(r);
  r.frame.new_page();
  gather_transactions(r, count);
  list_accounts(r);
  totals(r);
  finish(r);
}

}  // namespace qlrpt
