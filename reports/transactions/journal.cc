#include "reports/transactions/journal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/century.h"
#include "data/period_files.h"
#include "data/client_profile.h"
#include "core/host_text.h"
#include "core/radix_sort.h"
#include "core/run_context.h"
#include "output/dates.h"
#include "output/kept_text.h"
#include "core/cents.h"
#include "output/report_frame.h"
#include "output/printer_codes.h"
#include "core/rounding.h"
#include "reports/transactions/journal_header.h"
#include "reports/transactions/journal_masks.h"
#include "reports/transactions/journal_summary.h"
#include "reports/transactions/journal_titles.h"
#include "output/report_file.h"

namespace qlrpt {

namespace {

constexpr int kTransactionFile = 2;
constexpr int kControlFile = 3;
constexpr int kDescriptionsFile = 4;
constexpr std::string_view kNoClosedPeriod = "No Transaction file for this prior period";
constexpr int kDeliveryPauseMs = 100;

// A record number typed into the options, as the host's 16-bit counters
// hold it: rounded half to even and bounded to -32768 .. 32767.
int16_t record_number_value(std::string_view text) {
  const double v = round_half_even(text_value(text));
  return static_cast<int16_t>(std::clamp<double>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}
// A count below 0 is a damaged count of no records.
int record_count_of(const ControlRecord& r) { return std::max<int>(0, r.TRANCOUNT()); }

// Month and two-digit year of a date typed as MMDDYY or already turned into
// MM/DD/YY by an earlier listing's header.
struct MonthYear {
  int month = 0;
  int year = 0;  // years since 1900: from 2000 they count 100 more
};
MonthYear month_year(std::string_view date) {
  const std::size_t year_at = mid(date, 2, 1) == "/" ? 6 : 4;
  MonthYear my{static_cast<int>(round_half_even(text_value(mid(date, 0, 2)))),
               static_cast<int>(round_half_even(text_value(mid(date, year_at, 2))))};
  my.year = full_year(my.year) - 1900;
  return my;
}
std::string six_digits(std::string_view date) {
  if (mid(date, 2, 1) != "/") return std::string(date);
  return std::string(mid(date, 0, 2)) + std::string(mid(date, 3, 2)) + std::string(mid(date, 6, 2));
}

// ACCTNO without surrounding blanks is "*".
bool is_memo_account(std::string_view account) {
  const std::size_t b = account.find_first_not_of(' ');
  return b != std::string_view::npos && account[b] == '*' &&
         account.find_first_not_of(' ', b + 1) == std::string_view::npos;
}

constexpr std::size_t kExplLength = 25;

bool is_nonempty_file(const FileTable& files, std::string_view host_path) {
  return files.file_size(host_path).value_or(0) > 0;
}

// The leading text of a record's sort key: JCODE as stored, the first 9
// characters of EXPL, or REF without its leading blanks in 5 characters.
// Written into the key's bytes; returns its length.
using SortText = std::size_t (*)(const TransactionRecord&, char*);
std::size_t copy_text(std::string_view text, char* key) {
  std::copy(text.begin(), text.end(), key);
  return text.size();
}
std::size_t journal_key(const TransactionRecord& t, char* key) { return copy_text(t.JCODE_view(), key); }
std::size_t explanation_key(const TransactionRecord& t, char* key) {
  return copy_text(t.EXPL_view().substr(0, 9), key);
}
std::size_t reference_key(const TransactionRecord& t, char* key) {
  std::string_view ref = t.REF_view();
  ref.remove_prefix(std::min(ref.find_first_not_of(' '), ref.size()));
  constexpr std::size_t kWidth = 5;
  const std::size_t n = copy_text(ref, key);
  std::fill(key + n, key + kWidth, ' ');
  return kWidth;
}

SortText sort_text_for(std::string_view sort) {
  const std::string code = upper(sort);
  if (code == "J") return journal_key;
  if (code == "E") return explanation_key;
  if (code == "R") return reference_key;
  return nullptr;  // "N", and codes that name no key, list in file order
}

// The listing order: record numbers in file order, or sorted by the key the
// sort code asks for. A key is the leading text followed by the record
// number, high byte first, so that equal texts keep file order. Any number
// of records sorts.
class RecordOrder {
 public:
  RecordOrder(FileTable& files, int from, int to, std::string_view sort)
      : from_(from), count_(std::max(0, to - from + 1)) {
    const SortText text_of = sort_text_for(sort);
    if (!text_of) return;
    // Keys of one sort code all have one length (at most 11 bytes), so zero
    // padding to 16 keeps their order; read high byte first as two whole
    // numbers they compare in two steps. The record number is read back
    // from its own two bytes of the key.
    struct Key {
      uint64_t high = 0, low = 0;
      bool operator<(const Key& o) const { return high != o.high ? high < o.high : low < o.low; }
      unsigned byte(std::size_t b) const {
        const uint64_t half = b < 8 ? high : low;
        return static_cast<unsigned>(half >> (8 * (7 - b % 8))) & 0xff;
      }
    };
    std::size_t record_at = 0;
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(count_));
    TransactionRecord t;  // one buffer for every record read
    for (int r = from; r <= to; ++r) {
      t.assign(files.record(kTransactionFile, r));
      char k[16] = {};
      const std::size_t n = text_of(t, k);
      record_at = n;
      k[n] = static_cast<char>((r >> 8) & 0xff);
      k[n + 1] = static_cast<char>(r & 0xff);
      keys.push_back(Key{high_byte_first(k), high_byte_first(k + 8)});
    }
    radix_sort(keys, 16, [](const Key& k, int b) { return k.byte(static_cast<std::size_t>(15 - b)); });
    sorted_.reserve(keys.size());
    for (const Key& k : keys) sorted_.push_back(static_cast<uint16_t>(k.byte(record_at) << 8 | k.byte(record_at + 1)));
  }

  int size() const { return count_; }
  int record(int i) const { return sorted_.empty() ? from_ + i : sorted_[static_cast<std::size_t>(i)]; }

 private:
  int from_;
  int count_;
  std::vector<uint16_t> sorted_;  // record numbers 1 to 32767
};

// One journal listing from set-up to the control write-back.
class JournalListing {
 public:
  JournalListing(RunContext& ctx, const std::string& client, std::string& mode)
      : ctx_(ctx), st_(ctx.state()), client_(client), frame_(ctx, client, mode) {}

  void run();

 private:
  void set_up();
  [[nodiscard]] bool select_period();
  void list_record(JournalPages& pages, int i, int r);
  void write_entry_total(ReportWriter& out);
  void close_journal(JournalPages& pages);
  void write_title(JournalPages& pages, std::string_view jcode);
  void end_listing(JournalPages& pages);
  [[nodiscard]] bool finish(bool warning);
  void write_back();
  bool sort_is(std::string_view code) const { return st_.JRNLSORT == code; }

  RunContext& ctx_;
  RunState& st_;
  const std::string& client_;
  ReportFrame frame_;
  JournalMasks masks_;
  JournalTitles titles_;
  bool closed_period_ = false;
  int period_count_ = 0;  // records of the listed period
  PostingTotals totals_;
  std::optional<PriorPeriodBuckets> buckets_;

  std::string prev_ref_, prev_journal_;  // of the record listed last
  TransactionRecord record_;  // the record being listed, one buffer for all
  Cents entry_total_;
  Cents journal_total_;
  int journal_count_ = 0;
  // The rules under a journal's total and after it, written for every journal.
  KeptText short_rule_;
  KeptText rule_;
};

void JournalListing::run() {
  set_up();
  if (!select_period()) return;
  if (st_.JRNLSORT.empty()) st_.JRNLSORT = "N";
  totals_.from = record_number_value(st_.RECFROM);
  if (totals_.from < 1) totals_.from = 1;
  totals_.to = record_number_value(st_.RECTO);
  if (totals_.to == 0) totals_.to = period_count_;
  const RecordOrder order(ctx_.files(), totals_.from, totals_.to, st_.JRNLSORT);
  if (trim(st_.RPTDATE).empty()) st_.RPTDATE = mm_dd_yy(ctx_.platform().today());
  buckets_.emplace(st_.CURDATE, st_.PERIODSPERYEAR);

  JournalPages pages(frame_, closed_period_);
  pages.start_page();
  for (int i = 0; i < order.size(); ++i) list_record(pages, i, order.record(i));
  end_listing(pages);
  if (finish(write_posting_summary(pages, masks_, totals_, *buckets_))) write_back();
}

void JournalListing::set_up() {
  LOADCLIENT(ctx_, client_);
  FileTable& files = ctx_.files();
  const OutputMode& mode = frame_.mode();
  if (mode.is(OutputKind::kCollection) || mode.is(OutputKind::kOwnPrintFile)) {
    const ControlRecord current = read_control(ctx_, kControlFile, client_path(client_, kControlFileName));
    st_.RPTDATE = st_.CURDATE;
    st_.RECFROM = "1";
    st_.RECTO = number_digits(record_count_of(current));
    st_.CANCELLED = 0;
    frame_.open_mode_file();
  }
  st_.PRTDEST = mode.text;
  titles_ = JournalTitles::load(ctx_, client_, kDescriptionsFile);
  files.open_records(kTransactionFile, client_path(client_, kTransactionFileName), kTransactionRecordLength);
  period_count_ = record_count_of(read_control(ctx_, kControlFile, client_path(client_, kControlFileName)));
}

// A report date in an earlier month than CURDATE lists that closed period's
// file; false when that file is missing (the run ends with a message).
bool JournalListing::select_period() {
  const MonthYear report = month_year(st_.RPTDATE);
  const MonthYear current = month_year(st_.CURDATE);
  // A report date without a month (blank or damaged) stands for today.
  const bool has_month = report.month >= 1 && report.month <= 12;
  const bool today = six_digits(st_.RPTDATE) == mmddyy(ctx_.platform().today());
  const bool earlier = (current.month > report.month && current.year >= report.year) ||
                       (current.month < report.month && current.year > report.year);
  if (!has_month || today || !earlier) return true;

  const int periods = st_.PERIODSPERYEAR;
  int fiscal = st_.FISCALPER - (current.month - report.month);
  if (fiscal < 1) fiscal += periods;
  if (fiscal > periods) fiscal -= periods;
  st_.FISCALPER = static_cast<int16_t>(fiscal);
  const int period = periods == 13 && st_.PRIORPER != 0 ? st_.PRIORPER : st_.FISCALPER;

  FileTable& files = ctx_.files();
  const std::string transactions = client_path(client_, closed_transaction_file_name(period));
  if (!is_nonempty_file(files, transactions)) {
    ctx_.message(kNoClosedPeriod, Finding::Kind::warning, Finding::Reason::file_missing, files.resolve(transactions));
    files.close_all();
    return false;
  }
  files.close(kTransactionFile);
  files.open_records(kTransactionFile, transactions, kTransactionRecordLength);
  period_count_ = record_count_of(read_control(ctx_, kControlFile, client_path(client_, closed_control_file_name(period))));
  closed_period_ = true;
  return true;
}

void JournalListing::list_record(JournalPages& pages, int i, int r) {
  ReportWriter& out = pages.out();
  record_.assign(ctx_.files().record(kTransactionFile, r));
  const TransactionRecord& t = record_;
  const std::string_view jcode = t.JCODE_view();
  const std::string_view ref = t.REF_view();
  const std::string_view tdate = t.TDATE_view();
  const bool memo = is_memo_account(t.ACCTNO_view());
  if (jcode == kAdjustmentJournal && !memo) buckets_->add(tdate, t.AMOUNT());

  if (ref == prev_ref_ && jcode == prev_journal_) {
    out.end_line();
    ++pages.lines();
  } else if (i == 0) {
    write_title(pages, jcode);
  } else {
    write_entry_total(out);
    if (++pages.lines() >= JournalPages::kPageLength) pages.start_page();
    // The sorts by explanation and by reference mix the journals.
    if (jcode != prev_journal_ && !sort_is("E") && !sort_is("R")) {
      close_journal(pages);
      write_title(pages, jcode);
    }
    entry_total_.clear();
  }
  if (pages.lines() >= JournalPages::kPageLength) pages.start_page();

  const std::string_view expl_read = t.EXPL_view();
  char expl[kExplLength];
  std::replace_copy(expl_read.begin(), expl_read.end(), expl, '\r', ' ');
  const double amount = t.AMOUNT();
  ReportWriter& line = out;
  // A record number (1 to 32767) right-aligned in 4 columns, as a longer one
  // pushes the line on.
  line.padded(r, 4);
  line.tab(7).slashed(tdate);
  line.tab(17).text(ref).tab(23).text(std::string_view(expl, sizeof expl)).tab(49).text(t.ACCTNO_view());
  line.tab(56).amount(masks_.for_amount(amount), amount);
  frame_.row(frame_.new_row("transaction")
                 .count("record", r)
                 .date("date", tdate)
                 .text("reference", ref)
                 .text("explanation", std::string_view(expl, sizeof expl))
                 .account("account", t.ACCTNO_view())
                 .amount("amount", masks_.for_amount(amount), amount)
                 .text("journal", jcode));
  prev_ref_ = ref;
  prev_journal_ = jcode;

  if (memo) return;
  // One split of the amount serves every total it adds to.
  const Cents parts = Cents::split(amount);
  entry_total_.add(parts);
  journal_total_.add(parts);
  totals_.grand.add(parts);
  ++journal_count_;
  if (amount >= 0)
    totals_.debit.add(parts);
  else
    totals_.credit.subtract(parts);
}

// On the entry's last line, at column 68; a total within half a cent of zero
// is shown as zero.
void JournalListing::write_entry_total(ReportWriter& out) {
  double total = entry_total_.value();
  if (std::fabs(total) < 0.005) total = 0;
  out.tab(68).amount(masks_.for_amount(total), total).end_line();
  frame_.row(frame_.new_row("entry_total").text("reference", prev_ref_).amount("reference_total", masks_.for_amount(total), total));
}

void JournalListing::close_journal(JournalPages& pages) {
  ReportWriter& out = pages.out();
  const double total = journal_total_.value();
  out.tab(69).text(short_rule_.of(st_.RULE1, [this] { return repeat(st_.RULE1, 11); })).end_line();
  out.text("  JOURNAL -- ").text(prev_journal_).text(number_text(journal_count_)).text(" ENTRIES - TOTAL");
  out.tab(69).amount(masks_.for_journal(total), total).end_line();
  frame_.row(frame_.new_row("journal_total")
                 .text("journal", prev_journal_)
                 .count("entries", journal_count_)
                 .amount("journal_total", masks_.for_journal(total), total));
  out.text(rule_.of(st_.RULE1, [this] { return repeat(st_.RULE1, 79); })).end_line();
  pages.lines() += 3;
  if (pages.lines() >= JournalPages::kPageLength) pages.start_page();
  journal_count_ = 0;
  journal_total_.clear();
}

void JournalListing::write_title(JournalPages& pages, std::string_view jcode) {
  const std::optional<JournalTitle> title = titles_.title(jcode, st_.JRNLSORT);
  if (!title) return;
  pages.out().control(codes::kUnderlineOn).text(title->text).control(codes::kUnderlineOff).end_line();
  if (title->counted) ++pages.lines();
}

void JournalListing::end_listing(JournalPages& pages) {
  ReportWriter& out = pages.out();
  write_entry_total(out);
  if (++pages.lines() + 3 > JournalPages::kPageLength) pages.start_page();
  if (!sort_is("E") && !sort_is("R")) {
    const double total = journal_total_.value();
    out.text("  JOURNAL -- ").text(prev_journal_).text(number_text(journal_count_)).text(" ENTRIES - TOTAL");
    out.tab(68).amount(masks_.for_amount(total), total).end_line();
    frame_.row(frame_.new_row("journal_total")
                   .text("journal", prev_journal_)
                   .count("entries", journal_count_)
                   .amount("journal_total", masks_.for_amount(total), total));
  }
  out.text(rule_.of(st_.RULE1, [this] { return repeat(st_.RULE1, 79); })).end_line();
  if (pages.lines() + 5 > JournalPages::kPageLength) pages.start_page();
}

// False when the report file was not written whole: nothing was delivered,
// and the listing stores no total.
bool JournalListing::finish(bool warning) {
  FileTable& files = ctx_.files();
  if (st_.PRTDEST != "S") files.write(kReportFileNumber, codes::kFormFeed);
  if (!frame_.close_files()) return false;
  if (warning) show_prior_period_warning(ctx_);
  return frame_.deliver({.report = "JRNL", .pause_ms = kDeliveryPauseMs});
}

// The current period's control record is read again and written back; a
// listing of every record stores its total and the journal's printed mark.
// A closed period's totals are not the current period's, so listing one
// only reads the record.
void JournalListing::write_back() {
  if (closed_period_) {
    read_control(ctx_, kControlFile, client_path(client_, kControlFileName));
  } else {
    rewrite_control(ctx_, client_, [&](ControlRecord& r) {
      if (totals_.from != 1 || totals_.to != r.TRANCOUNT()) return;
      r.set_JRNLTOTAL(totals_.grand.value());
      r.set_printed(kPrintedJournal);
    });
  }
  ctx_.files().close_all();
}

}  // namespace

void PRNTJRNL(RunContext& ctx, std::string& clientId, std::string& outMode) {
  JournalListing(ctx, clientId, outMode).run();
}

}  // namespace qlrpt
