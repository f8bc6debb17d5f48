// The income tax summary in its stages: the client values and fiscal period,
// the output file, the selection of the accounts that carry a tax code, the
// sort, one line per account with a total after each group, and delivery.
// Every step runs under the report's own error handler.
#include "reports/balances/tax_summary.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/account_number.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/rounding.h"
#include "data/chart_file.h"
#include "data/chart_index.h"
#include "data/client_file.h"
#include "data/client_reader.h"
#include "data/client_profile.h"
#include "data/fiscal_period.h"
#include "output/amount_mask.h"
#include "core/cents.h"
#include "output/rules.h"
#include "output/printer_codes.h"
#include "output/report_frame.h"

namespace qlrpt {

namespace {

constexpr int kChartFile = 2;
constexpr int kIndexFile = 3;

constexpr int kPageWidth = 80;
constexpr int kPageLength = 55;
constexpr std::size_t kRuleLength = 79;
constexpr std::size_t kFormLength = 5;
constexpr std::size_t kLineLength = 3;
constexpr std::size_t kDescriptionLength = 25;

constexpr std::string_view kNoTaxCodes =
    "YOU MUST SPECIFY TAX LINE \r\nAND TAX FORM IN COA MAINTENANCE\r\nSee Demo Client for an example.";

// One selected account. It sorts by its tax form (5 characters) and line
// (3), the NULs of the code read as blanks, then its account number (6) and
// its chart record number, so that every selected account has its place
// whatever the chart's size. Form, line and number are held as integers
// whose order is the bytes' order. What its line shows is taken when the
// account is selected: the balance here, the code as printed and the
// description in Run::texts, so that the sorted lines read no chart record.
struct TaxKey {
  uint64_t code = 0;       // form and line
  uint64_t acctno_record = 0;  // account number (6 bytes), then the record number
  double balance = 0;
  uint32_t text = 0;  // offset in Run::texts of the code (8) and the description (25)

  static uint64_t second_half(std::string_view acctno, int16_t record) {
    return AccountNumber(acctno).key(static_cast<uint16_t>(record));
  }
  uint64_t form() const { return code >> 24; }
  unsigned char line_start() const { return static_cast<unsigned char>(code >> 16); }
  friend bool operator<(const TaxKey& a, const TaxKey& b) {
    return a.code != b.code ? a.code < b.code : a.acctno_record < b.acctno_record;
  }
};

struct Run {
  std::string destination;  // PRTDEST: "S" the viewer, "P" the printer
  ReportFrame frame;
  RunContext& ctx;
  RunState& st;
  FileTable& files;
  ReportWriter& w;
  const std::string& report_date;
  uint8_t periods = 0;
  std::string last_path;  // of the client file, chart or index opened last
  std::string rule1;
  std::string rule2;
  std::vector<TaxKey> keys;
  std::string texts;
  Cents form_total;
  std::string kind;  // "FORM " or "SCHEDULE " of the last line written
  std::string form;  // and its form
  AmountMask mask = AmountMask::parse("###,###,###.##");

  Run(RunContext& l, const std::string& c, const std::string& date)
      : destination(l.state().PRTDEST), frame(l, c, destination), ctx(l), st(l.state()), files(l.files()),
        w(frame.out()), report_date(date) {}

  bool screen() const { return destination == "S"; }
};

// -- client values

void open_records(Run& r, int number, std::string_view name, std::size_t length) {
  r.last_path = r.frame.path(name);
  r.files.open_records(number, r.last_path, length);
}

void read_client(Run& r) {
  RunState& st = r.st;
  r.last_path = r.frame.path(kClientFileName);
  const ClientFile file = read_client_file(r.files, r.last_path);
  if (file.whole_record1) {
    const ClientRecord1& c = file.record1;
    st.CLIENTNAME = c.CLIENTNAME();
    st.CURDATE = c.CURDATE();
    st.FYEND = fyend_text(c.FYEND());
    st.FIRSTINC = c.FIRSTINC();
    st.STMTTYPE = c.STMTTYPE();
  }
  if (file.length >= static_cast<long long>(2 * kClientRecordLength)) r.periods = file.record2.PERIODSCODE();
}

// Any periods number other than 12 and 13 leaves FISCALPER as it was.
void fiscal_period(Run& r) {
  RunState& st = r.st;
  if (st.FYEND.empty()) st.FYEND = "1231";
  st.FISCALPER = fiscal_period(FiscalRule::kTaxSummary, {st.CURDATE, st.FYEND, r.periods, true, st.FISCALPER});
}

void open_output(Run& r) {
  r.files.close(kReportFileNumber);
  if (r.destination != "P" && r.destination != "S") return;
  r.frame.create_file(kTaxSummaryFileName);
  if (r.screen()) r.w.end_line();
}

void set_up(Run& r) {
  read_client(r);
  fiscal_period(r);
  open_records(r, kChartFile, kChartFileName, kChartRecordLength);
  open_records(r, kIndexFile, kChartIndexFileName, kChartIndexRecordLength);
  open_output(r);
  r.rule1 = r.screen() ? codes::kScreenRule1 : codes::kPrinterRule1;
  r.rule2 = r.screen() ? codes::kScreenRule2 : codes::kPrinterRule2;
}

// -- selection

// A tax code of blanks or NULs, or a form of four blanks and "0", a NUL or
// a blank, names no form.
bool names_a_form(std::string_view tax) {
  if (tax.find_first_not_of(' ') == std::string_view::npos) return false;
  if (tax.find_first_not_of('\0') == std::string_view::npos) return false;
  const std::string_view form = tax.substr(0, kFormLength);
  return form != "    0" && form != std::string_view("    \0", 5) && form != "     ";
}

// Chart amounts are whole cents: summed as cents, a zero balance is zero.

// Income statement accounts change sign, so that income shows positive; in
// the first period their balance brought forward is still last year's.
double balance(const Run& r, std::string_view acctno, const ChartRecord& rec) {
  const Cents postings = rec.CURPOST_cents(1) + rec.CURPOST_cents(2) + rec.CURPOST_cents(3);
  const Cents with_balfwd = postings + rec.BALFWD_cents(1);
  if (acctno < std::string_view(r.st.FIRSTINC)) return with_balfwd.value();
  return -(r.st.FISCALPER == 1 ? postings : with_balfwd).value();
}

// The code as printed, its NULs read as blanks, appended to texts; gives
// its text_key.
uint64_t append_code(std::string& texts, std::string_view tax) {
  char code[kFormLength + kLineLength];
  for (std::size_t i = 0; i < sizeof code; ++i) code[i] = i < tax.size() && tax[i] != '\0' ? tax[i] : ' ';
  texts.append(code, sizeof code);
  return text_key(std::string_view(code, sizeof code));
}

// A chart has few tax codes and many accounts: the keys go into one bucket
// per code, in the codes' order, each bucket keeping the order the index
// gave, which is the accounts' order already in a chart indexed by number;
// a bucket that is not is sorted on its own.
void sort_keys(std::vector<TaxKey>& keys) {
  constexpr uint32_t kVacant = UINT32_MAX;
  struct Code {
    uint64_t code = 0;
    uint32_t bucket = kVacant;
  };
  std::size_t size = 16;
  while (size < 2 * keys.size()) size *= 2;
  std::vector<Code> table(size);
  std::vector<uint64_t> codes;
  std::vector<uint32_t> bucket_of(keys.size());
  for (std::size_t n = 0; n < keys.size(); ++n) {
    const uint64_t code = keys[n].code;
    std::size_t i = static_cast<std::size_t>((code * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
    while (table[i].bucket != kVacant && table[i].code != code) i = (i + 1) & (size - 1);
    if (table[i].bucket == kVacant) {
      table[i] = {code, static_cast<uint32_t>(codes.size())};
      codes.push_back(code);
    }
    bucket_of[n] = table[i].bucket;
  }
  // Where each bucket starts once the codes are in order.
  std::vector<uint32_t> by_code(codes.size());
  for (uint32_t b = 0; b < by_code.size(); ++b) by_code[b] = b;
  std::sort(by_code.begin(), by_code.end(), [&codes](uint32_t a, uint32_t b) { return codes[a] < codes[b]; });
  std::vector<std::size_t> start(codes.size() + 1, 0);
  for (uint32_t b : bucket_of) ++start[b + 1];
  std::vector<std::size_t> next(codes.size());
  std::size_t at = 0;
  for (uint32_t b : by_code) {
    next[b] = at;
    at += start[b + 1];
  }
  std::vector<TaxKey> sorted(keys.size());
  for (std::size_t n = 0; n < keys.size(); ++n) sorted[next[bucket_of[n]]++] = keys[n];
  // Each bucket now ends where the next in code order begins.
  std::size_t begin = 0;
  for (uint32_t b : by_code) {
    const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(next[b]);
    if (!std::is_sorted(first, last)) std::sort(first, last);
    begin = next[b];
  }
  keys = std::move(sorted);
}

void select_accounts(Run& r) {
  ChartIndex index;
  index.load(r.files, kIndexFile);
  const long long count = index.size();
  // At most 32,767 entries: room for every one costs little, growing costs more.
  r.keys.reserve(static_cast<std::size_t>(count));
  r.texts.reserve(static_cast<std::size_t>(count) * (kFormLength + kLineLength + kDescriptionLength));
  ChartRecord rec;
  for (RecordNumber n = 1; n <= count; ++n) {
    const int16_t coarec = index.COAREC(n);
    if (coarec <= 0) continue;
    rec.assign(r.files.record(kChartFile, coarec));
    if (rec.is_deleted()) continue;
    const std::string_view tax = rec.TAXCODE_view();
    if (!names_a_form(tax)) continue;
    const std::string number = index.ACCTNO(n);
    const std::string_view acctno = number;
    const auto text = static_cast<uint32_t>(r.texts.size());
    const uint64_t code = append_code(r.texts, tax);
    r.texts.append(rec.ACCTDESC_view().substr(0, kDescriptionLength));
    r.keys.push_back({code, TaxKey::second_half(acctno, coarec), balance(r, acctno, rec), text});
  }
  sort_keys(r.keys);
}

// -- page heading

void double_rule(Run& r) { r.w.text(repeat(r.rule2, kRuleLength)).control(codes::kEmphasisOff).end_line(); }

void page_heading(Run& r) {
  ReportWriter& w = r.w;
  w.control(codes::kPageSetupK).control(codes::kPageSetupY).end_line();
  w.control(codes::kTenPitch).control(codes::left_margin(1));
  use_printer_rules(r.st);
  w.text(r.report_date);
  w.tab(centre_column(kPageWidth, rtrim(r.st.CLIENTNAME).size())).text(r.st.CLIENTNAME);
  // "Page" and the number with its sign blank end in column 78.
  const std::string number = number_text(r.frame.page());
  w.tab(74 - static_cast<int>(number.size())).text("Page ").text(number).end_line();
  w.tab(22).text("CHART OF ACCOUNTS INCOME TAX SUMMARY").end_line();
  double_rule(r);
  w.text("TAX FORM/SCHED     LINE #  DESCRIPTION").tab(55).text("  Line Total   Form Total").end_line();
  double_rule(r);
}

// -- accounts

// Lines that begin with a digit or a blank stay in one group per form; a
// line beginning with a letter starts a group whenever that letter changes.
bool starts_group(const TaxKey& k, const TaxKey* previous) {
  if (!previous || k.form() != previous->form()) return true;
  return k.line_start() > '?' && k.line_start() != previous->line_start();
}

void form_total_block(Run& r) {
  ReportWriter& w = r.w;
  w.text(repeat(r.rule1, kRuleLength)).end_line();
  w.text(" BATCH TOTAL FOR ").text(r.kind).text(r.form).tab(66).amount(r.mask, r.form_total.value()).end_line();
  r.frame.row(r.frame.new_row("form_total").text("tax_form", r.kind + r.form).amount("form_total", r.mask, r.form_total.value()));
  w.text(repeat(r.rule1, kRuleLength)).end_line();
  r.frame.count(3);
}

// The chart record was read when the account was selected; its line shows
// what was taken then.
void account_line(Run& r, const TaxKey& k, const TaxKey* previous) {
  if (starts_group(k, previous) && r.form_total.value() != 0) {
    form_total_block(r);
    r.frame.need(1);
    r.form_total.clear();
  }
  const std::string_view text = std::string_view(r.texts).substr(k.text, kFormLength + kLineLength + kDescriptionLength);
  const std::string_view form = text.substr(0, kFormLength);
  // A form whose first character is a digit but 0 is a form (the value of
  // that one character, as text_value reads it, is not 0).
  const char* kind = form[0] >= '1' && form[0] <= '9' ? "FORM " : "SCHEDULE ";
  r.w.text(kind).text(form).tab(20).text(text.substr(kFormLength, kLineLength)).tab(28).text(text.substr(kFormLength + kLineLength));
  r.w.tab(53).amount(r.mask, k.balance).end_line();
  // The row's form and line are texts of their own: made only for an export.
  if (r.frame.exporting())
    r.frame.row(r.frame.new_row("line")
                    .text("tax_form", kind + std::string(form))
                    .text("tax_line", trim(text.substr(kFormLength, kLineLength)))
                    .text("description", text.substr(kFormLength + kLineLength))
                    .amount("line_total", r.mask, k.balance));
  r.frame.count();
  r.frame.need(0);
  r.form_total.add(k.balance);
  r.kind = kind;
  r.form.assign(form);
}

void account_lines(Run& r) {
  r.frame.set_pages(kPageLength, [&r] { page_heading(r); });
  r.frame.set_page_start(PageStart::kFormFeedLine);
  r.frame.new_page();
  const TaxKey* previous = nullptr;
  for (const TaxKey& k : r.keys) {
    account_line(r, k, previous);
    previous = &k;
  }
  if (r.form_total.value() != 0) form_total_block(r);
  if (!r.screen()) r.w.control(codes::kFormFeed).end_line();
}

// -- delivery and failures

std::string error_text(const Run& r, int number) {
  switch (number) {
    case static_cast<int>(ErrorNumber::kDeviceFault): return "Printer error";
    case static_cast<int>(ErrorNumber::kFileNotFound): return "File " + r.last_path + " not found";
    case static_cast<int>(ErrorNumber::kInputPastEnd): return "";
    default: return "Error " + number_text(number);
  }
}

void fail(Run& r, int number) {
  r.ctx.platform().beep();
  r.ctx.platform().message_box(error_text(r, number) + " -- Click OK to exit ",
                               "Error " + number_text(number) + " encountered.");
}

}  // namespace

void QLTAX1(RunContext& ctx, std::string& clientId, std::string& reportDate) {
  if (clientId.empty()) return;
  Run r(ctx, clientId, reportDate);
  r.frame.run_guarded(
      [&] {
        set_up(r);
        select_accounts(r);
        if (r.keys.empty()) {
          // No account carries a tax line: the report the user asked for
          // cannot be made until the chart says where each account goes.
          ctx.add_finding({Finding::Kind::error, Finding::Reason::report_error, {}, std::string(kNoTaxCodes)});
          ctx.platform().message_box(kNoTaxCodes, "No Records TO PRINT");
          ctx.files().close_all();
          return;
        }
        account_lines(r);
        r.frame.deliver({.report = "TAXSUM", .rows = kViewerOrPrinterOnly, .file = kTaxSummaryFileName});
      },
      [&](int number) { fail(r, number); });
}

}  // namespace qlrpt
