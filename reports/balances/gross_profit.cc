// The gross profit analysis in its stages: set-up (client, fiscal period),
// the income account list, the page heading, one line per profit centre with
// its heading and totals lines, the totals blocks, the printed mark and the
// delivery. Every step runs under the report's own error handler.
#include "reports/balances/gross_profit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/cents.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/rounding.h"
#include "data/chart_file.h"
#include "data/chart_index.h"
#include "data/client_file.h"
#include "data/client_profile.h"
#include "data/fiscal_period.h"
#include "data/period_files.h"
#include "data/profit_centres.h"
#include "output/amount_mask.h"
#include "output/dates.h"
#include "output/printer_codes.h"
#include "output/report_frame.h"

namespace qlrpt {

namespace {

constexpr int kCentreFile = 1;
constexpr int kCentreIndexFile = 2;
constexpr int kChartFile = 3;
constexpr int kChartIndexFile = 4;

constexpr int kPageWidth = 132;
constexpr int kPageLength = 55;
// A profit centre line starts a new page once the count has passed this.
constexpr int kLastLineBeforeCentre = 48;

constexpr int kFiguresColumn = 34;
constexpr int kYearToDateColumn = 84;

constexpr std::string_view kPageTotalsRule = "\xc4";  // 196, whatever the rule characters
constexpr std::string_view kTotalsRule = "\xcd";      // 205

// One line's money, each a count of cents.
struct Figures {
  Cents sales_cur;
  Cents cost_cur;
  Cents sales_ytd;
  Cents cost_ytd;

  void add(const Figures& f) {
    sales_cur += f.sales_cur;
    cost_cur += f.cost_cur;
    sales_ytd += f.sales_ytd;
    cost_ytd += f.cost_ytd;
  }
};

// Adds in floating point and stores the sum rounded to the cent.
Cents plus(const Cents& sum, double amount) {
  return Cents::of_hundredths(static_cast<int64_t>(round_half_even((sum.value() + amount) * 100.0)));
}

// Whether an account number sorts above FIRSTINC as text. Numbers of up to
// eight bytes compare as their text_keys, a tie going to the longer text
// (the shorter is then a prefix of it); a longer FIRSTINC compares as text.
class AboveFirstIncome {
 public:
  explicit AboveFirstIncome(std::string_view first) : first_(first), key_(text_key(first)) {}
  // key is text_key(acctno).
  bool operator()(std::string_view acctno, uint64_t key) const {
    if (first_.size() > 8 || acctno.size() > 8) return acctno > first_;
    return key != key_ ? key > key_ : acctno.size() > first_.size();
  }

 private:
  std::string_view first_;
  uint64_t key_;
};

struct Run {
  ReportFrame frame;
  RunContext& ctx;
  RunState& st;
  FileTable& files;
  ReportWriter& w;
  std::string second_name;  // the client's second name line, for the heading
  uint8_t periods_code = 0;
  long long centres = 0;  // entries of QLGPA.IDX
  // The chart index: an account number above FIRSTINC is found at its first
  // entry, however many entries there are.
  ChartIndex index;
  std::optional<AboveFirstIncome> income;  // FIRSTINC's test, once it is read
  ChartRecord chart_record;  // the one looked up last
  Figures page{};
  Figures running{};
  std::string currency_mark;
  AmountMask money = AmountMask::parse("##,###,###.##");
  AmountMask percent = AmountMask::parse("####.##");

  Run(RunContext& l, std::string& c, std::string& m)
      : frame(l, c, m), ctx(l), st(l.state()), files(l.files()), w(frame.out()) {}

  bool screen() const { return frame.mode().is_screen(); }
};

// -- set-up

void read_client(Run& r) {
  RunState& st = r.st;
  const ClientFields client = read_client_fields(r.ctx, r.frame.client());
  if (client.record1) {
    r.second_name = client.file.record1.CLIENTNAME2();
    st.CLIENTLINE4 = client.file.record2.CLIENTLINE4();
    r.periods_code = client.file.record2.PERIODSCODE();
  }
}

// Twelve calendar months for code 12; the four-week rule for any other.
void fiscal_period(Run& r) {
  RunState& st = r.st;
  st.FISCALPER = fiscal_period(FiscalRule::kGrossProfit, {st.CURDATE, st.FYEND, r.periods_code});
}

void set_up(Run& r) {
  r.files.open_records(kCentreIndexFile, r.frame.path(kProfitCentreIndexFileName), kProfitCentreIndexRecordLength);
  r.centres = r.files.record_count(kCentreIndexFile);
  r.files.close(kCentreIndexFile);
  read_client(r);
  if (r.st.CURDATE.empty()) r.st.CURDATE = "013196";
  if (r.st.FYEND.empty()) r.st.FYEND = "1231";
  fiscal_period(r);
  const std::string& c = r.st.CURRSYM;
  r.currency_mark = c.empty() || c[0] == '\0' ? std::string(" ") : c.substr(0, 1);
}

void open_files(Run& r) {
  r.files.open_records(kCentreFile, r.frame.path(kProfitCentreFileName), kProfitCentreRecordLength);
  r.files.open_records(kCentreIndexFile, r.frame.path(kProfitCentreIndexFileName), kProfitCentreIndexRecordLength);
  // The host names the chart "\GLCOA" here; the file table maps both names
  // to one file.
  r.files.open_records(kChartFile, r.frame.path("GLCOA"), kChartRecordLength);
  r.files.open_records(kChartIndexFile, r.frame.path(kChartIndexFileName), kChartIndexRecordLength);
}

void load_index(Run& r) {
  r.index.load(r.files, kChartIndexFile);
  r.income.emplace(r.st.FIRSTINC);
}

// -- page heading

void printer_setup(Run& r) {
  r.w.control(codes::kPageSetupK).control(codes::kPageSetupY).end_line();
  r.w.control(codes::condensed_q(17)).control(codes::left_margin(2));
}

void report_date_line(Run& r) {
  std::string& d = r.st.RPTDATE;
  if (d.size() == 5 || d.size() == 7) d.insert(0, "0");
  r.w.text(short_date(d)).end_line();
}

void column_captions(Run& r) {
  ReportWriter& w = r.w;
  w.text(repeat("-", kPageWidth)).end_line();
  w.text("GROSS PROFIT CENTER DESCRIPTION  ").tab(kFiguresColumn);
  w.text("   --------------- CURRENT PERIOD ---------------").text("   ---------------- YEAR-TO-DATE ----------------");
  w.end_line();
  w.tab(kFiguresColumn).text(repeat("   ---SALES---   ---COSTS---   --PROFIT--  - % -", 2)).end_line();
  w.text(repeat("-", kPageWidth)).end_line();
}

void page_heading(Run& r) {
  RunState& st = r.st;
  ReportWriter& w = r.w;
  printer_setup(r);
  report_date_line(r);

  CLEANTEXT(st.CLIENTNAME);
  w.tab(centre_column(kPageWidth, st.CLIENTNAME.size())).control(codes::reverse_feed(36)).text(st.CLIENTNAME);
  w.tab(125).text("Page ").text(number_digits(r.frame.page())).end_line();
  CLEANTEXT(r.second_name);
  if (!r.second_name.empty()) w.centred(r.second_name, kPageWidth).end_line();
  w.centred("GROSS PROFIT ANALYSIS REPORT", kPageWidth).end_line();
  const std::string& c = st.CURDATE;
  std::string ending = "For the period ending ";
  ending.append(mid(c, 0, 2)).append("/").append(mid(c, 2, 2)).append("/").append(mid(c, c.size() < 2 ? 0 : c.size() - 2));
  w.centred(upper(ending), kPageWidth).end_line();
  w.control(codes::condensed_q(17)).end_line();
  column_captions(r);
  r.frame.lines() = r.second_name.empty() ? 6 : 7;
}

// -- profit centres

struct Postings {
  double cur1, cur2, cur3, balfwd1;
};

// The chart amounts of an income account; nothing for a slot that names no
// income account, an entry without a chart record or a deleted account.
std::optional<Postings> look_up(Run& r, std::string_view slot) {
  const std::string_view number = slot.substr(0, 6);
  if (!(*r.income)(number, text_key(number))) return std::nullopt;
  const RecordNumber entry = r.index.find(number);
  if (entry == 0 || r.index.COAREC(entry) <= 0) return std::nullopt;
  ChartRecord& rec = r.chart_record;
  rec.assign(r.files.record(kChartFile, r.index.COAREC(entry)));
  if (rec.is_deleted()) return std::nullopt;
  return Postings{sound_amount(rec.CURPOST1()), sound_amount(rec.CURPOST2()), sound_amount(rec.CURPOST3()),
                  sound_amount(rec.BALFWD1())};
}

// Current period: CURPOST1 + CURPOST2. Year to date adds CURPOST3 and the
// balance brought forward, which in the first period is still last year's.
void add_accounts(Run& r, const ProfitCentreRecord& rec, std::string_view (ProfitCentreRecord::*slot)(int) const,
                  Cents& cur, Cents& ytd) {
  for (int k = 1; k <= kProfitCentreAccountSlots; ++k) {
    const std::string_view acctno = (rec.*slot)(k);
    if (is_empty_account_slot(acctno)) continue;
    const std::optional<Postings> p = look_up(r, acctno);
    if (!p) continue;
    const double b = r.st.FISCALPER == 1 ? 0 : p->balfwd1;
    cur = plus(cur, p->cur1 + p->cur2);
    ytd = plus(ytd, b + p->cur3 + p->cur1 + p->cur2);
  }
}

Figures centre_figures(Run& r, const ProfitCentreRecord& rec) {
  Figures f;
  add_accounts(r, rec, &ProfitCentreRecord::SALESACCT_view, f.sales_cur, f.sales_ytd);
  add_accounts(r, rec, &ProfitCentreRecord::COSTACCT_view, f.cost_cur, f.cost_ytd);
  // Sales accounts carry credit balances, negative in the chart.
  f.sales_cur = -f.sales_cur;
  f.sales_ytd = -f.sales_ytd;
  return f;
}

// Gross profit as a percentage of sales, to two decimals; the range is the
// one the column shows.
std::string percent_text(const Run& r, Row& row, std::string_view column, const Cents& sales, const Cents& cost) {
  const auto profit = static_cast<double>((sales - cost).cents());
  const double pct = sales.cents() == 0 ? 0 : round_half_even(10000.0 * profit / static_cast<double>(sales.cents())) / 100;
  if (pct >= -999.98 && pct <= 9999.99) {
    row.percent(column, r.percent, pct);
    return r.percent.format(pct);
  }
  return "  --*";
}

// The three figures of one column group, into the group's columns.
void figures(Run& r, Row& row, bool ytd, const Cents& sales, const Cents& cost) {
  r.w.amount(r.money, sales.value()).amount(r.money, cost.value()).amount(r.money, (sales - cost).value());
  row.amount(ytd ? "ytd_sales" : "period_sales", r.money, sales.value());
  row.amount(ytd ? "ytd_costs" : "period_costs", r.money, cost.value());
  row.amount(ytd ? "ytd_profit" : "period_profit", r.money, (sales - cost).value());
}

void centre_line(Run& r, const ProfitCentreRecord& rec, const Figures& f) {
  ReportWriter& w = r.w;
  w.end_line();
  w.tab(3).text(rec.GPDESC_view()).tab(kFiguresColumn).text(r.currency_mark);
  Row row = r.frame.new_row("centre");
  row.text("description", rec.GPDESC_view());
  figures(r, row, false, f.sales_cur, f.cost_cur);
  w.text(percent_text(r, row, "period_percent", f.sales_cur, f.cost_cur));
  w.tab(kYearToDateColumn);
  figures(r, row, true, f.sales_ytd, f.cost_ytd);
  w.text(percent_text(r, row, "ytd_percent", f.sales_ytd, f.cost_ytd)).end_line();
  r.frame.row(std::move(row));
  r.page.add(f);
  r.running.add(f);
  r.frame.count(2);
  r.frame.need(0);
}

void heading_line(Run& r, const ProfitCentreRecord& rec) {
  const std::string caption = rtrim(rec.GPDESC());
  r.w.text(caption).end_line();
  r.frame.row(r.frame.new_row("heading").text("description", caption));
  r.w.text(repeat("-", caption.size())).end_line();
  r.frame.count(2);
}

// -- totals

// The rule over a block's figures: both column groups, the line that holds
// the opening blank ended first.
void rule_over(Run& r, std::string_view rule) {
  r.w.tab(kFiguresColumn).text(" ").tab(kFiguresColumn);
  r.w.text(repeat(rule, 42)).text(std::string(8, ' ')).text(repeat(rule, 42)).end_line();
}

// The year-to-date figures go back up a line on paper, beside the current
// ones, and the closing rule half a line, under them.
void block_figures(Run& r, std::string_view kind, std::string_view caption, const Figures& f, std::string_view rule) {
  ReportWriter& w = r.w;
  Row row = r.frame.new_row(kind);
  row.text("description", kind == "page_total" ? "Page totals" : "Totals");
  w.text(caption).tab(kFiguresColumn).text(" ");
  figures(r, row, false, f.sales_cur, f.cost_cur);
  w.end_line();
  w.tab(kYearToDateColumn).control(codes::reverse_feed(36));
  figures(r, row, true, f.sales_ytd, f.cost_ytd);
  w.end_line();
  r.frame.row(std::move(row));
  w.tab(kFiguresColumn).control(codes::reverse_feed(18));
  w.text(repeat(rule, 42)).text(std::string(8, ' ')).text(repeat(rule, 42));
  w.control(codes::reverse_feed(18)).end_line();
  r.page = Figures{};
  r.frame.count(3);
}

void page_totals(Run& r) {
  r.w.text("Page totals");
  rule_over(r, kPageTotalsRule);
  block_figures(r, "page_total", "", r.page, kPageTotalsRule);
}

// Running totals so far; the page totals start again.
void totals(Run& r) {
  rule_over(r, kPageTotalsRule);
  block_figures(r, "total", " Totals", r.running, kTotalsRule);
}

void centre_lines(Run& r) {
  ProfitCentreIndexEntry entry;
  ProfitCentreRecord rec;
  for (long long i = 1; i <= r.centres; ++i) {
    entry.assign(r.files.record(kCentreIndexFile, i));
    if (entry.GPREC() == 0) continue;
    rec.assign(r.files.record(kCentreFile, entry.GPREC()));
    if (rec.is_heading_line()) {
      heading_line(r, rec);
    } else if (rec.is_totals_line()) {
      totals(r);
    } else {
      const Figures f = centre_figures(r, rec);
      if (r.frame.lines() > kLastLineBeforeCentre) r.frame.new_page();
      centre_line(r, rec, f);
    }
  }
}

void report(Run& r) {
  if (r.st.RPTDATE.empty()) r.st.RPTDATE = r.st.CURDATE;
  open_files(r);
  load_index(r);
  r.frame.set_pages(kPageLength, [&r] { page_heading(r); });
  r.frame.set_footer([&r] { page_totals(r); });
  r.frame.set_page_start(r.screen() ? PageStart::kNothing : PageStart::kFormFeedLine);
  r.frame.new_page();
  centre_lines(r);
  totals(r);
  if (!r.screen()) r.w.end_line().control(codes::kFormFeed).end_line();
  r.files.close_all();
}

// -- delivery

// The mark is set whenever the dialog was not cancelled, on the screen too.
// A client without profit centres gets a message instead of the report. A
// cancelled run wrote nothing, so there is nothing to show; the printer
// still gets the report file that was there.
void deliver(Run& r) {
  const bool centres = r.centres > 0;
  const bool cancelled = r.st.CANCELLED != 0;
  std::span<const DeliveryRow> rows;
  if (centres) rows = cancelled ? std::span<const DeliveryRow>(kPrinterOnly) : std::span<const DeliveryRow>(kViewerOrPrinterOnly);
  r.frame.deliver({.report = "GPA",
                   .rows = rows,
                   .mark = !cancelled ? PrintedMark::kAlways : PrintedMark::kNever,
                   .printed_position = kPrintedGrossProfit});
  if (!centres && (r.screen() || r.frame.mode().is(OutputKind::kPrinter))) r.ctx.message("No records to print", Finding::Kind::warning, Finding::Reason::nothing_to_report);
}

std::string error_message(int number) {
  if (number == 24 || number == 25 || number == 68) return "PRINTER ERROR -- CHECK LPT ";
  return "ERROR " + number_text(number) + " FOUND";
}

}  // namespace

void GPAX(RunContext& ctx, std::string& clientId, std::string& outMode) {
  Run r(ctx, clientId, outMode);
  r.frame.run_guarded(
      [&] {
        set_up(r);
        if (r.st.CANCELLED == 0 && r.centres > 0) report(r);
        deliver(r);
      },
      [&](int number) { ctx.message(error_message(number)); });
}

}  // namespace qlrpt
