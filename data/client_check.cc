#include "data/client_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "core/century.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "data/byte_order.h"
#include "data/chart_file.h"
#include "data/client_file.h"
#include "data/journal_descriptions.h"
#include "data/period_files.h"
#include "data/profit_centres.h"
#include "data/statement_layout.h"
#include "data/ytd_detail.h"

namespace qlrpt {

namespace {

using Kind = ClientFileKind;

// One host file of the client as the check reads it, when it is there as a
// regular file (a FIFO or device is never opened): its length when opened,
// its records through a window that moves along the file, so that a file of
// any size costs the check a quarter megabyte. Read, never mapped: a file
// cut short under a mapping would kill the process.
class HostFile {
 public:
  HostFile(Kind k, std::string n) : kind(k), name(std::move(n)) {}
  HostFile(HostFile&& other) noexcept
      : kind(other.kind), name(std::move(other.name)), fd_(std::exchange(other.fd_, -1)), length_(other.length_) {}
  HostFile& operator=(HostFile&&) = delete;
  ~HostFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Opens the file at path; false (and absent) when it is no regular file.
  bool open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return false;
    }
    fd_ = fd;
    length_ = static_cast<long long>(st.st_size);
    return true;
  }

  bool present() const { return fd_ >= 0; }
  long long length() const { return length_; }
  // Records as the reports count them: length / size, rounded, halves to even.
  RecordNumber records(std::size_t size) const {
    const long long whole = length() / static_cast<long long>(size);
    const long long twice_rest = 2 * (length() % static_cast<long long>(size));
    const long long s = static_cast<long long>(size);
    return whole + (twice_rest > s || (twice_rest == s && whole % 2 == 1) ? 1 : 0);
  }
  // Record n (from 1), valid until the next record of this file: short or
  // empty past the end (or where the file has shrunk since it was opened),
  // which a typed record completes with zero bytes.
  std::string_view record(RecordNumber n, std::size_t size) const {
    const long long at = (n - 1) * static_cast<long long>(size);
    if (!present() || n < 1 || at >= length_) return {};
    const long long end = std::min(at + static_cast<long long>(size), length_);
    if (at < window_at_ || end > window_at_ + static_cast<long long>(window_.size())) fill(at);
    const std::string_view w(window_);
    const auto from = static_cast<std::size_t>(at - window_at_);
    return from < w.size() ? w.substr(from, static_cast<std::size_t>(end - at)) : std::string_view();
  }

  Kind kind;
  std::string name;

 private:
  static constexpr long long kWindow = 256 * 1024;

  // The window from at; the whole file once the windows read add up to
  // twice its length (records read out of order), so that no order of
  // reading costs more than that.
  void fill(long long at) const {
    long long want = std::min(kWindow, length_ - at);
    if (read_ + want > 2 * length_ + kWindow) at = 0, want = length_;
    window_.resize(static_cast<std::size_t>(want));
    std::size_t got = 0;
    while (got < window_.size()) {
      const ssize_t n = ::pread(fd_, window_.data() + got, window_.size() - got, static_cast<off_t>(at) + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    window_.resize(got);
    window_at_ = at;
    read_ += want;
  }

  int fd_ = -1;
  long long length_ = 0;
  // What was read last: the bytes the records are views of.
  mutable std::string window_;
  mutable long long window_at_ = 0;
  mutable long long read_ = 0;  // bytes of all windows so far
};

class Checker {
 public:
  Checker(const std::string& dir, std::string_view code) : dir_(dir), code_(code) {}

  // A file the report named by code does not read is taken as absent: what
  // it would show is left out by findings_read_by all the same.
  HostFile read(Kind kind, std::string_view name) const {
    HostFile f(kind, std::string(name));
    if (!code_.empty() && !report_reads(code_, kind)) return f;
    std::error_code ec;
    const std::string path = resolve_host_path(client_path(dir_, name));
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return f;
    // Named as the folder holds it ("CLIENT", "gltran.ctl").
    f.name = std::filesystem::path(path).filename().string();
    f.open(path);
    return f;
  }
  bool reads(Kind kind) const { return code_.empty() || report_reads(code_, kind); }

  void find(const HostFile& f, RecordNumber record, std::string what, std::string effect) {
    findings_.push_back({f.kind, f.name, record, std::move(what), std::move(effect)});
  }
  void find(Kind kind, std::string file, RecordNumber record, std::string what, std::string effect) {
    findings_.push_back({kind, std::move(file), record, std::move(what), std::move(effect)});
  }

  // A size that is not a whole number of records: the last one is torn.
  void torn_tail(const HostFile& f, std::size_t size) {
    if (!f.present() || f.length() % static_cast<long long>(size) == 0) return;
    find(f, 0,
         std::to_string(f.length()) + " bytes, not a whole number of " + std::to_string(size) +
             "-byte records: the last record is torn",
         "the reports read its missing bytes as zeros");
  }

  std::vector<ClientFinding> take() { return std::move(findings_); }

 private:
  std::string dir_;
  std::string_view code_;
  std::vector<ClientFinding> findings_;
};

std::string in_quotes(std::string_view host_bytes) { return "'" + rtrim(host_bytes) + "'"; }

std::string_view trimmed(std::string_view s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

bool all_digits(std::string_view t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_month_day(int month, int day, int year) {
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

// --- the client file ------------------------------------------------------

void check_client_file(Checker& c, const HostFile& f) {
  if (!f.present()) return;
  if (f.length() < static_cast<long long>(kClientRecordLength)) {
    c.find(f, 1, "shorter than its first record (" + std::to_string(f.length()) + " of " +
                     std::to_string(kClientRecordLength) + " bytes)",
           "the reports read no client record: no name, no period date, their own defaults");
    return;
  }
  c.torn_tail(f, kClientRecordLength);
  const ClientRecord1 r1(f.record(1, kClientRecordLength));
  if (!is_mmddyy(r1.CURDATE()))
    c.find(f, 1, "period date " + in_quotes(r1.CURDATE()) + " does not read as MMDDYY",
           "the reports print it as it stands and reckon the period from its digits");
  const int fyend = r1.FYEND();
  if (!is_month_day(fyend / 100, fyend % 100, 2000))
    c.find(f, 1, "fiscal year end " + std::to_string(fyend) + " does not read as MMDD",
           "the reports reckon the fiscal period from it as it stands");
  if (f.length() >= static_cast<long long>(2 * kClientRecordLength)) {
    const ClientRecord2 r2(f.record(2, kClientRecordLength));
    if (const int code = r2.PERIODSCODE(); code != 12 && code != 13)
      c.find(f, 2, "periods per year code " + std::to_string(code) + ", neither 12 nor 13",
             "the reports count 12 periods");
  }
}

// --- the chart and its index ----------------------------------------------

// The position of each posting account in the order the reports walk the
// index (chart record's own number, first entry wins); the year-to-date
// files keep this order.
using ChartOrder = std::map<std::string, RecordNumber>;

ChartOrder check_chart(Checker& c, const HostFile& chart, const HostFile& index) {
  c.torn_tail(chart, kChartRecordLength);
  c.torn_tail(index, kChartIndexRecordLength);
  const RecordNumber records = chart.records(kChartRecordLength);
  const RecordNumber entries = std::min(index.records(kChartIndexRecordLength), kMaxChartIndexEntries);
  std::vector<bool> reached(static_cast<std::size_t>(std::max<RecordNumber>(records, 0)) + 1, false);
  // Only the year-to-date files are held to the chart's order.
  const bool ordered = c.reads(Kind::kYtdDetail);
  ChartOrder order;
  ChartIndexEntry e;
  ChartRecord r;
  const auto account = [&] { return "entry of account " + in_quotes(e.ACCTNO_view()); };
  for (RecordNumber n = 1; n <= entries; ++n) {
    e.assign(index.record(n, kChartIndexRecordLength));
    const int coarec = e.COAREC();
    if (coarec <= 0) {
      c.find(index, n, account() + " leads to record " + std::to_string(coarec) + ", no record of the chart",
             "the reports skip it");
      continue;
    }
    if (coarec > records) {
      c.find(index, n,
             account() + " leads to record " + std::to_string(coarec) + ", past the chart's " +
                 std::to_string(records) + " records",
             "the reports read an empty record for it and skip it");
      continue;
    }
    reached[static_cast<std::size_t>(coarec)] = true;
    r.assign(chart.record(coarec, kChartRecordLength));
    if (!r.is_heading() && !r.is_posting_account()) {
      c.find(index, n,
             account() + " leads to record " + std::to_string(coarec) + ", which is neither a heading nor an account",
             "the reports skip it");
      continue;
    }
    if (trimmed(r.ACCTNO_view()) != trimmed(e.ACCTNO_view())) {
      c.find(index, n, account() + " leads to record " + std::to_string(coarec) + " of account " + in_quotes(r.ACCTNO_view()),
             "the reports list that record's account in this entry's place");
    }
    if (ordered && r.is_posting_account()) order.try_emplace(r.ACCTNO(), n);
  }
  for (RecordNumber k = 1; k <= records; ++k) {
    if (reached[static_cast<std::size_t>(k)]) continue;
    r.assign(chart.record(k, kChartRecordLength));
    if (r.is_deleted()) continue;
    c.find(chart, k, "account " + in_quotes(r.ACCTNO_view()) + " is reached by no index entry", "no report lists it");
  }
  return order;
}

// --- the period files -----------------------------------------------------

// A memo line carries text only: its date is never read as one.
void check_transaction_dates(Checker& c, const HostFile& f, RecordNumber last) {
  TransactionRecord t;
  for (RecordNumber n = 1; n <= last; ++n) {
    t.assign(f.record(n, kTransactionRecordLength));
    if (!t.is_memo() && !is_mmddyy(t.TDATE_view()))
      c.find(f, n, "date " + in_quotes(t.TDATE()) + " does not read as MMDDYY", "the reports print it as it stands");
  }
}

void check_period(Checker& c, const HostFile& control, const HostFile& transactions) {
  if (!control.present() && !transactions.present()) return;
  if (control.present() && control.length() < static_cast<long long>(kControlRecordLength))
    c.find(control, 1,
           "shorter than its record (" + std::to_string(control.length()) + " of " +
               std::to_string(kControlRecordLength) + " bytes)",
           "the reports read its missing bytes as zeros");
  c.torn_tail(transactions, kTransactionRecordLength);
  const long long count = ControlRecord(control.record(1, kControlRecordLength)).TRANCOUNT();
  // Every record the file holds, a torn last one included.
  const long long held = (transactions.length() + static_cast<long long>(kTransactionRecordLength) - 1) /
                         static_cast<long long>(kTransactionRecordLength);
  if (count != held) {
    const std::string what = (control.present() ? "control record counts " : "no control record: a count of ") +
                             std::to_string(count) + " transactions, the transaction file holds " +
                             std::to_string(held);
    const std::string effect =
        count > held ? "the reports read records " + std::to_string(held + 1) + " to " + std::to_string(count) +
                           " as blank lines of amount 0"
                     : "the reports leave out records " + std::to_string(std::max(count, 0LL) + 1) + " to " +
                           std::to_string(held);
    // Reported against the transactions: the reports that read them are the
    // ones it changes.
    c.find(transactions.kind, control.name, 1, what, effect);
  }
  check_transaction_dates(c, transactions, std::min(std::max(count, 0LL), held));
}

// --- year-to-date detail --------------------------------------------------

void check_ytd(Checker& c, const HostFile& f, const ChartOrder& order) {
  if (!f.present()) return;
  c.torn_tail(f, kYtdDetailRecordLength);
  const RecordNumber records = f.records(kYtdDetailRecordLength);
  RecordNumber last_position = 0;
  std::string last_account;
  bool ordered = true;
  TransactionRecord t;
  for (RecordNumber n = 1; n <= records; ++n) {
    t.assign(f.record(n, kYtdDetailRecordLength));
    if (!is_mmddyy(t.TDATE()))
      c.find(f, n, "date " + in_quotes(t.TDATE()) + " does not read as MMDDYY",
             "the year-to-date report prints it as it stands");
    if (!ordered) continue;
    const auto it = order.find(t.ACCTNO());
    if (it == order.end()) {
      c.find(f, n, "account " + in_quotes(t.ACCTNO()) + " is no account of the chart's index",
             "the year-to-date report lists nothing of this period from this record on");
      ordered = false;
    } else if (it->second < last_position) {
      c.find(f, n, "account " + in_quotes(t.ACCTNO()) + " after account " + in_quotes(last_account) +
                       ", out of the chart's order",
             "the year-to-date report lists this period's records only as far as they keep that order");
      ordered = false;
    } else {
      last_position = it->second;
      last_account = t.ACCTNO();
    }
  }
}

// --- an index over a file of records (profit centres, statement layout) ----

void check_keyed_index(Checker& c, const HostFile& index, const HostFile& data, std::size_t size,
                       bool zero_is_none, const std::string& effect) {
  c.torn_tail(index, KeyedIndexEntry::kLength);
  c.torn_tail(data, size);
  const RecordNumber records = data.records(size);
  const RecordNumber entries = index.records(KeyedIndexEntry::kLength);
  for (RecordNumber n = 1; n <= entries; ++n) {
    const int r = KeyedIndexEntry(index.record(n, KeyedIndexEntry::kLength)).record_number();
    if ((r == 0 && zero_is_none) || (r >= 1 && r <= records)) continue;
    c.find(index, n,
           "leads to record " + std::to_string(r) + ", outside the " + std::to_string(records) + " records of " +
               data.name,
           effect);
  }
}

}  // namespace

std::string finding_text(const ClientFinding& f) {
  std::string s = f.file;
  if (f.record > 0) s += " record " + std::to_string(f.record);
  return s + ": " + f.what + " (" + f.effect + ")";
}

bool is_mmddyy(std::string_view date) {
  if (date.size() != 6 || !all_digits(date)) return false;
  const auto two = [&](std::size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
  return is_month_day(two(0), two(2), full_year(two(4)));
}

std::vector<ClientFinding> check_client_files(const std::string& dir, std::string_view code) {
  Checker c(dir, code);
  check_client_file(c, c.read(Kind::kClient, kClientFileName));
  const ChartOrder order =
      check_chart(c, c.read(Kind::kChart, kChartFileName), c.read(Kind::kChartIndex, kChartIndexFileName));
  check_period(c, c.read(Kind::kControl, kControlFileName), c.read(Kind::kTransactions, kTransactionFileName));
  for (int p = kFirstFiscalPeriod; p <= kLastFiscalPeriod; ++p)
    check_period(c, c.read(Kind::kClosedControl, closed_control_file_name(p)),
                 c.read(Kind::kClosedTransactions, closed_transaction_file_name(p)));
  c.torn_tail(c.read(Kind::kJournalDescriptions, kJournalDescriptionsFileName), kJournalDescriptionRecordLength);
  for (int p = kFirstFiscalPeriod; p <= kLastFiscalPeriod; ++p)
    check_ytd(c, c.read(Kind::kYtdDetail, ytd_detail_file_name(p)), order);
  // A profit centre entry of record 0 names no centre, by the host's own
  // rule; a statement line has no such entry.
  check_keyed_index(c, c.read(Kind::kProfitCentreIndex, kProfitCentreIndexFileName),
                    c.read(Kind::kProfitCentres, kProfitCentreFileName), kProfitCentreRecordLength, true,
                    "the gross profit analysis reads an empty centre for it");
  check_keyed_index(c, c.read(Kind::kStatementIndex, kStatementIndexFileName),
                    c.read(Kind::kStatementLayout, kStatementLayoutFileName), kStatementLineRecordLength, false,
                    "the statements read an empty line for it");
  return c.take();
}

namespace {

struct ReportFiles {
  std::string_view code;
  std::initializer_list<Kind> kinds;
};

// Every request reads the client file and the current period's count; the
// rest by report.
const ReportFiles kReportFiles[] = {
    {"JRNL", {Kind::kTransactions, Kind::kClosedControl, Kind::kClosedTransactions, Kind::kJournalDescriptions}},
    {"LEDG", {Kind::kChart, Kind::kChartIndex, Kind::kTransactions}},
    {"TB", {Kind::kChart, Kind::kChartIndex}},
    {"CIP", {Kind::kStatementIndex, Kind::kStatementLayout}},
    {"YTD", {Kind::kChart, Kind::kChartIndex, Kind::kYtdDetail}},
    {"GPA", {Kind::kChart, Kind::kChartIndex, Kind::kProfitCentreIndex, Kind::kProfitCentres}},
    {"DET", {Kind::kChart, Kind::kChartIndex, Kind::kTransactions}},
    {"TAXSUM", {Kind::kChart, Kind::kChartIndex}},
};

}  // namespace

bool report_reads(std::string_view code, ClientFileKind kind) {
  if (kind == Kind::kClient || kind == Kind::kControl) return true;
  for (const ReportFiles& r : kReportFiles)
    if (r.code == code) return std::find(r.kinds.begin(), r.kinds.end(), kind) != r.kinds.end();
  return false;
}

std::vector<ClientFinding> findings_read_by(const std::vector<ClientFinding>& findings, std::string_view code) {
  std::vector<ClientFinding> out;
  for (const ClientFinding& f : findings)
    if (report_reads(code, f.kind)) out.push_back(f);
  return out;
}

}  // namespace qlrpt
