// The books read from the client's files, as the trial balance and the
// journal listing read them: the chart in index order, the balances brought
// forward, the period files' records grouped into entries.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "books/books.h"
#include "core/account_number.h"
#include "core/host_text.h"
#include "core/rounding.h"
#include "core/run_context.h"
#include "data/chart_file.h"
#include "data/chart_index.h"
#include "data/client_file.h"
#include "data/client_profile.h"
#include "data/period_files.h"
#include "data/ytd_detail.h"
#include "output/row.h"

namespace qlrpt {

namespace {

// File numbers of the run; the client file takes 1 while it is read.
constexpr int kChartFile = 2;
constexpr int kIndexFile = 3;
constexpr int kTransactionFile = 4;

std::string trimmed(std::string_view bytes) {
  std::string t = cp437_to_utf8(bytes);
  const std::size_t start = t.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : t.substr(start);
}

std::string money_text(const Cents& c) { return decimal_text(c.cents()); }

// YYYY-MM-DD of a calendar day written MMDDYY, with the host's century rule;
// empty for any text that names no day (02/31 included).
std::string calendar_date(std::string_view mmddyy) {
  const std::string iso = iso_date(mmddyy);
  if (iso.size() != 10) return {};
  const std::chrono::year_month_day d{std::chrono::year(std::stoi(iso.substr(0, 4))),
                                      std::chrono::month(static_cast<unsigned>(std::stoi(iso.substr(5, 2)))),
                                      std::chrono::day(static_cast<unsigned>(std::stoi(iso.substr(8, 2))))};
  return d.ok() ? iso : std::string();
}

std::string iso_of(std::chrono::year_month_day d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

// The first day of fiscal period p when the current period (FISCALPER) holds
// CURDATE: months back for a year of months, 28-day blocks for four-week
// periods. Empty when CURDATE names no day.
std::string period_start(const RunState& st, int p) {
  const std::string cur = calendar_date(st.CURDATE);
  if (cur.empty()) return {};
  using namespace std::chrono;
  const year_month_day today{year(std::stoi(cur.substr(0, 4))), month(static_cast<unsigned>(std::stoi(cur.substr(5, 2)))),
                             day(static_cast<unsigned>(std::stoi(cur.substr(8, 2))))};
  const int back = st.FISCALPER - p;
  if (st.PERIODSPERYEAR == 13) return iso_of(year_month_day{sys_days(today) - days(28 * (back + 1) - 1)});
  const year_month first = year_month(today.year(), today.month()) - months(back < 0 ? 0 : back);
  return iso_of(year_month_day(first / day(1)));
}

struct Source {
  std::string name;  // as the note names it: "GLTRAN", "GLTRAN10", "YTD03.fil"
  bool ledger_order = false;  // a year-to-date detail file: records by account
};

class Reader {
 public:
  Reader(RunContext& ctx, const std::string& client, Books& books)
      : ctx_(ctx), files_(ctx.files()), st_(ctx.state()), client_(client), books_(books) {}

  void chart();
  void period(int p);
  void balance_and_close();

 private:
  bool exists(std::string_view name) const { return files_.file_size(client_path(client_, name)).has_value(); }
  long long size_of(std::string_view name) const {
    const auto s = files_.file_size(client_path(client_, name));
    return s ? static_cast<long long>(*s) : 0;
  }
  void note_torn(std::string_view name, std::size_t record_length);
  void records(const Source& source, std::size_t count, long long length,
               const std::function<std::string_view(std::size_t)>& record);
  // calendar_date, of the last text asked for kept: an entry's records and
  // a period's entries mostly share their dates.
  const std::string& date_of(std::string_view mmddyy) {
    if (mmddyy != last_text_) {
      last_text_ = mmddyy;
      last_iso_ = calendar_date(mmddyy);
    }
    return last_iso_;
  }
  void add_entry(const Source& source, std::vector<std::pair<std::size_t, TransactionRecord>> records, long long length);
  int account_of(const TransactionRecord& t, std::string& why) const;

  RunContext& ctx_;
  FileTable& files_;
  RunState& st_;
  const std::string& client_;
  Books& books_;
  // The chart index, read once: a posting finds its account at the first
  // entry of its number, as every report finds an account.
  ChartIndex index_;
  // Per index entry (from 1): the account it became, or why it is none.
  std::vector<int> entry_account_;
  std::vector<const char*> entry_reason_;
  std::string last_date_;
  std::string last_text_ = std::string(1, '\x01'), last_iso_;
};

void Reader::note_torn(std::string_view name, std::size_t record_length) {
  const long long size = size_of(name);
  if (size % static_cast<long long>(record_length) != 0)
    books_.notes.push_back(std::string(name) + " ends in a cut record (" + std::to_string(size) + " bytes, records of " +
                           std::to_string(record_length) + ")");
}

void Reader::chart() {
  if (!exists(kChartIndexFileName)) {
    books_.notes.push_back("The client has no chart index; no accounts are declared");
    return;
  }
  const bool has_chart = exists(kChartFileName);
  if (has_chart) files_.open_records(kChartFile, client_path(client_, kChartFileName), kChartRecordLength);
  files_.open_records(kIndexFile, client_path(client_, kChartIndexFileName), kChartIndexRecordLength);
  note_torn(kChartIndexFileName, kChartIndexRecordLength);
  if (has_chart) note_torn(kChartFileName, kChartRecordLength);
  ChartIndex& index = index_;
  index.load(files_, kIndexFile);
  entry_account_.assign(static_cast<std::size_t>(index.size()) + 1, kSuspenseAccount);
  entry_reason_.assign(static_cast<std::size_t>(index.size()) + 1, "is no posting account of the chart");
  const AccountNumber first_income(st_.FIRSTINC);
  const bool first_period = books_.first == 1;
  const bool current = books_.last == books_.fiscal_period;
  std::vector<std::string> headings, deleted, other;
  ChartRecord rec;
  for (RecordNumber n = 1; n <= index.size(); ++n) {
    const std::string raw = index.ACCTNO(n);
    const std::string number = rtrim(raw);
    const int16_t coarec = index.COAREC(n);
    if (coarec <= 0 || !has_chart) {
      other.push_back(number + " (no chart record)");
      entry_reason_[static_cast<std::size_t>(n)] = "has no chart record";
      continue;
    }
    rec.assign(files_.record(kChartFile, coarec));
    if (rec.is_deleted()) {
      deleted.push_back(number);
      entry_reason_[static_cast<std::size_t>(n)] = "is deleted in the chart";
      continue;
    }
    if (rec.is_heading()) {
      headings.push_back(number + " " + trimmed(rec.ACCTDESC_view()));
      entry_reason_[static_cast<std::size_t>(n)] = "is a heading of the chart";
      continue;
    }
    if (!rec.is_posting_account()) {
      other.push_back(number + " (neither heading nor posting account)");
      entry_reason_[static_cast<std::size_t>(n)] = "is no posting account of the chart";
      continue;
    }
    BookAccount a;
    a.number = number;
    a.description = trimmed(rec.ACCTDESC_view());
    const AccountNumber acct(raw);
    a.side = acct < first_income ? BookSide::kBalanceSheet : BookSide::kIncomeStatement;
    a.entry = n;
    // In the first period an income statement account's balance brought
    // forward is still last year's; the trial balance leaves it out and so
    // does the journal.
    const bool last_year = acct > first_income;
    const Cents opening = Cents::rounded(rec.BALFWD(books_.fiscal_period - books_.first + 1));
    if (first_period && last_year) {
      if (opening.cents() != 0)
        books_.opening.notes.push_back(a.number + " brings " + money_text(opening) + " of last year, left out");
    } else {
      a.opening = opening;
    }
    if (current) {
      Cents closing = Cents::rounded(rec.CURPOST1()) + Cents::rounded(rec.CURPOST2()) + Cents::rounded(rec.CURPOST3());
      if (!(books_.fiscal_period == 1 && last_year)) closing += Cents::rounded(rec.BALFWD1());
      a.closing = closing;
    } else {
      a.closing = Cents::rounded(rec.BALFWD(books_.fiscal_period - books_.last));
    }
    a.repeated_number = index.find(raw) != n;
    entry_account_[static_cast<std::size_t>(n)] = static_cast<int>(books_.accounts.size());
    books_.accounts.push_back(std::move(a));
  }
  const auto list = [this](const char* what, const std::vector<std::string>& items) {
    if (items.empty()) return;
    std::string line = what;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ", " : " ") + items[i];
    books_.notes.push_back(std::move(line));
  };
  list("Headings of the chart, not accounts:", headings);
  list("Deleted accounts, left out:", deleted);
  list("Index entries left out:", other);
  files_.close(kChartFile);
  files_.close(kIndexFile);
}

int Reader::account_of(const TransactionRecord& t, std::string& why) const {
  const RecordNumber n = index_.size() > 0 ? index_.find(t.ACCTNO_view()) : 0;
  if (n > 0 && entry_account_[static_cast<std::size_t>(n)] >= 0) return entry_account_[static_cast<std::size_t>(n)];
  const std::string shown = trimmed(t.ACCTNO_view());
  if (n > 0)
    why = "account " + shown + " " + entry_reason_[static_cast<std::size_t>(n)];
  else
    why = "account " + (shown.empty() ? std::string("(blank)") : shown) + " is not in the chart";
  return kSuspenseAccount;
}

// One entry from its records (number in the file and bytes).
void Reader::add_entry(const Source& source, std::vector<std::pair<std::size_t, TransactionRecord>> recs,
                       long long length) {
  BookEntry e;
  const TransactionRecord& head = recs.front().second;
  e.code = trimmed(head.REF_view());
  e.journal = trimmed(head.JCODE_view());
  e.description = trimmed(head.EXPL_view());
  Cents sum;
  std::vector<std::string> memos;
  for (const auto& [n, t] : recs) {
    const std::size_t number = n;  // a structured binding is no variable a lambda may take
    const auto where_of = [number, &source] { return "record " + std::to_string(number) + " of " + source.name; };
    const std::string date = date_of(t.TDATE_view());
    if (e.date.empty() && !date.empty()) e.date = date;
    if (date.empty()) e.notes.push_back(where_of() + " has no date (" + trimmed(t.TDATE_view()) + ")");
    else if (date != e.date) e.notes.push_back(where_of() + " is dated " + date);
    const std::string expl = trimmed(t.EXPL_view());
    // A record the file holds only in part: its amount is lost.
    const long long end = static_cast<long long>(n) * static_cast<long long>(kTransactionRecordLength);
    if (end > length) {
      const long long held = std::max(0LL, length - end + static_cast<long long>(kTransactionRecordLength));
      const std::string account = held >= 46 ? " (account " + trimmed(t.ACCTNO_view()) + ")" : "";
      e.postings.push_back({kSuspenseAccount, {}, where_of() + account + " is cut short (" + std::to_string(held) +
                                                  " of 54 bytes); its amount is lost"});
      continue;
    }
    if (t.is_memo()) {
      // A first memo line already gives the entry its description.
      if (n != recs.front().first) e.notes.push_back(expl);
      memos.push_back(expl);
      continue;
    }
    BookPosting p;
    std::string why;
    p.account = account_of(t, why);
    const double amount = t.AMOUNT();
    p.amount = Cents::rounded(amount);
    if (sound_amount(amount) != amount) {
      why += std::string(why.empty() ? "" : "; ") + "its amount is no sound number, taken as 0";
    } else if (std::fabs(amount * 100 - std::nearbyint(amount * 100)) > 1e-6) {
      why += std::string(why.empty() ? "" : "; ") + "its amount is rounded to the cent";
    }
    if (!why.empty()) p.note = where_of() + ", " + why;
    else if (expl != e.description) p.note = expl;
    sum += p.amount;
    e.postings.push_back(std::move(p));
  }
  if (e.postings.empty()) {
    // Memo lines alone post nothing; they stay as a remark of the books.
    std::string line = "Memo lines of " + source.name + " with nothing posted:";
    for (const std::string& m : memos) line += " " + m + ";";
    line.pop_back();
    books_.notes.push_back(line);
    return;
  }
  if (sum.cents() != 0)
    e.postings.push_back({kSuspenseAccount, -sum,
                          "the entry does not balance; its postings net to " + money_text(sum)});
  if (e.date.empty()) {
    e.date = last_date_.empty() ? books_.opening_date : last_date_;
    e.notes.push_back("no record of the entry has a date; it is dated as the entry before it");
  }
  last_date_ = e.date;
  books_.entries.push_back(std::move(e));
}

void Reader::records(const Source& source, std::size_t count, long long length,
                     const std::function<std::string_view(std::size_t)>& record) {
  // Consecutive records of one reference and journal code are one entry, as
  // the journal listing groups them. A year-to-date file lists them account
  // by account, so its records are gathered by reference and journal code,
  // entries in the order their first record comes.
  std::vector<std::vector<std::pair<std::size_t, TransactionRecord>>> groups;
  std::map<std::pair<std::string, std::string>, std::size_t> group_of;
  for (std::size_t n = 1; n <= count; ++n) {
    TransactionRecord t(record(n));
    const auto key = std::make_pair(std::string(t.REF_view()), std::string(t.JCODE_view()));
    if (source.ledger_order) {
      const auto [it, fresh] = group_of.emplace(key, groups.size());
      if (fresh) groups.emplace_back();
      groups[it->second].emplace_back(n, std::move(t));
      continue;
    }
    if (groups.empty() || std::make_pair(std::string(groups.back().back().second.REF_view()),
                                         std::string(groups.back().back().second.JCODE_view())) != key)
      groups.emplace_back();
    groups.back().emplace_back(n, std::move(t));
  }
  if (source.ledger_order) {
    // The entries then in the order of their days and, within a day, of
    // their references.
    std::vector<std::tuple<std::string, std::string, std::size_t>> keys;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const TransactionRecord& t = groups[i].front().second;
      keys.emplace_back(date_of(t.TDATE_view()), std::string(t.REF_view()), i);
    }
    std::stable_sort(keys.begin(), keys.end());
    std::vector<std::vector<std::pair<std::size_t, TransactionRecord>>> sorted;
    for (const auto& k : keys) sorted.push_back(std::move(groups[std::get<2>(k)]));
    groups = std::move(sorted);
  }
  for (auto& g : groups) add_entry(source, std::move(g), length);
}

void Reader::period(int p) {
  const bool current = p == books_.fiscal_period;
  const std::string name = current ? std::string(kTransactionFileName) : closed_transaction_file_name(p);
  const std::string control = current ? std::string(kControlFileName) : closed_control_file_name(p);
  if (const long long length = size_of(name); length > 0) {
    files_.open_records(kTransactionFile, client_path(client_, name), kTransactionRecordLength);
    const auto per = static_cast<long long>(kTransactionRecordLength);
    const auto count = static_cast<std::size_t>((length + per - 1) / per);
    if (exists(control)) {
      const ControlRecord c = read_control(ctx_, kTransactionFile + 1, client_path(client_, control));
      if (static_cast<long long>(c.TRANCOUNT()) != static_cast<long long>(count))
        books_.notes.push_back(control + " counts " + std::to_string(c.TRANCOUNT()) + " transactions; " + name +
                               " holds " + std::to_string(count));
    }
    records({name, false}, count, length, [this](std::size_t n) { return files_.record(kTransactionFile, static_cast<RecordNumber>(n)); });
    files_.close(kTransactionFile);
    return;
  }
  if (!current) {
    if (std::optional<YtdDetailFile> ytd = YtdDetailFile::open(files_, client_, p)) {
      books_.notes.push_back("Period " + std::to_string(p) + " is read from " + ytd_detail_file_name(p) +
                             ", the detailed ledger's copy of its postings");
      const long long length = size_of(ytd_detail_file_name(p));
      const auto per = static_cast<long long>(kYtdDetailRecordLength);
      const auto count = static_cast<std::size_t>((length + per - 1) / per);
      records({ytd_detail_file_name(p), true}, count, length,
              [&ytd](std::size_t n) { return ytd->record(static_cast<long long>(n)); });
      return;
    }
  }
  books_.notes.push_back("Period " + std::to_string(p) + " has no transactions on file");
}

// The chart's balance of each account against what the journal gives it:
// the difference goes to the suspense account in a closing entry.
void Reader::balance_and_close() {
  std::vector<Cents> given(books_.accounts.size());
  for (std::size_t i = 0; i < books_.accounts.size(); ++i) given[i] = books_.accounts[i].opening;
  for (const BookEntry& e : books_.entries)
    for (const BookPosting& p : e.postings)
      if (p.account >= 0) given[static_cast<std::size_t>(p.account)] += p.amount;
  BookEntry closing;
  Cents sum;
  for (std::size_t i = 0; i < books_.accounts.size(); ++i) {
    const BookAccount& a = books_.accounts[i];
    const Cents difference = a.closing - given[i];
    if (difference.cents() == 0) continue;
    closing.postings.push_back({static_cast<int>(i), difference,
                                "the chart's balance is " + money_text(a.closing) + "; the transactions give " +
                                    money_text(given[i])});
    sum += difference;
  }
  if (closing.postings.empty()) return;
  closing.postings.push_back({kSuspenseAccount, -sum, "the chart's balances the transactions do not give"});
  closing.description = "Chart balances not in the transactions";
  closing.date = last_date_.empty() ? books_.opening_date : last_date_;
  books_.closing = std::move(closing);
}

}  // namespace

int current_fiscal_period(RunContext& ctx, const std::string& client) {
  LOADCLIENT(ctx, client);
  return ctx.state().FISCALPER;
}

Books read_books(RunContext& ctx, const std::string& client, BookPeriods periods) {
  Books books;
  books.client_id = client;
  LOADCLIENT(ctx, client);
  const RunState& st = ctx.state();
  books.client_name = trimmed(rtrim(st.CLIENTNAME));
  books.first_income = rtrim(st.FIRSTINC);
  books.fiscal_period = st.FISCALPER;
  books.last = periods.last == 0 ? st.FISCALPER : periods.last;
  books.first = periods.first == 0 ? books.last : periods.first;

  // The opening is dated on the first day of the first period, or on the
  // earliest day a record names when that comes before.
  books.opening_date = period_start(st, books.first);
  Reader reader(ctx, client, books);
  reader.chart();
  for (int p = books.first; p <= books.last; ++p) reader.period(p);
  const std::string first_day = books.opening_date;
  for (const BookEntry& e : books.entries)
    if (!e.date.empty() && (books.opening_date.empty() || e.date < books.opening_date)) books.opening_date = e.date;
  if (!first_day.empty() && books.opening_date < first_day)
    books.notes.push_back("A record is dated before the period's first day, " + first_day + "; the opening is dated " +
                          books.opening_date);
  if (books.opening_date.empty()) {
    books.opening_date = "2000-01-01";
    books.notes.push_back("The client's current date names no day; the opening is dated 2000-01-01");
  }
  for (BookEntry& e : books.entries)
    if (e.date.empty()) e.date = books.opening_date;
  reader.balance_and_close();
  if (books.closing && books.closing->date.empty()) books.closing->date = books.opening_date;

  BookEntry& opening = books.opening;
  opening.date = books.opening_date;
  opening.description = "Opening balances";
  Cents sum;
  for (std::size_t i = 0; i < books.accounts.size(); ++i) {
    const Cents c = books.accounts[i].opening;
    if (c.cents() == 0) continue;
    opening.postings.push_back({static_cast<int>(i), c, {}});
    sum += c;
  }
  if (sum.cents() != 0) opening.postings.push_back({kOpeningAccount, -sum, {}});
  ctx.files().close_all();
  return books;
}

}  // namespace qlrpt
