/*
 * Collects a description of a client's data through chained calls and turns it into the bytes of
 * the host's record files. The chained methods only store what they are given; files() does the
 * rendering, into a map from file name to bytes, and write() puts that map on disk. Because
 * rendering waits until then, the calls may come in nearly any order, and where the same thing is
 * set twice the later call wins. Statement configuration files stand apart: static functions build
 * and write them without a builder's state.
 */
#include "testing/client_builder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/chart_file.h"
#include "data/client_file.h"
#include "data/journal_descriptions.h"
#include "data/period_files.h"
#include "data/profit_centres.h"
#include "data/statement_config.h"
#include "data/statement_layout.h"
#include "data/ytd_detail.h"
#include "core/host_text.h"
#include "core/rounding.h"

namespace qlrpt {

namespace {

// The spelling on disk: the host's name without its trailing dot.
std::string disk_name(std::string_view name) {
  // Names given to without(), truncate() and raw_file() pass through here too, so that they match
  // the map keys in files(). One trailing dot goes: "ABC." becomes "ABC". The empty check is
  // needed because back() on an empty string is undefined.
  std::string n(name);
  if (!n.empty() && n.back() == '.') n.pop_back();
  return n;
}

// Host records carry blanks where nothing is stored; amounts and integers
// are written over them.
template <class Record>
Record blank_record() {
  return Record(std::string(Record::kLength, ' '));
}

ChartRecord chart_record(const AccountSpec& a) {
  auto r = blank_record<ChartRecord>();
  r.set_ACCTNO(a.number);
  r.set_ACCTDESC(a.description);
  // An empty kind leaves code position 1 blank; otherwise only its first character is stored.
  if (!a.kind.empty()) r.set_code_position(1, a.kind[0]);
  if (a.posting_flag) r.set_code_position(12, 'R');
  r.set_YTDFLAG(a.ytd_flag);
  r.set_TAXCODE(a.tax_code);
  // Record slots count from 1 and the spec's arrays from 0, hence the k - 1.
  for (int k = 1; k <= kCurPostCount; ++k) r.set_CURPOST(k, a.curpost[static_cast<std::size_t>(k - 1)]);
  for (int k = 1; k <= kBalFwdCount; ++k) r.set_BALFWD(k, a.balfwd[static_cast<std::size_t>(k - 1)]);
  return r;
}

std::string transaction_bytes(const std::vector<TransactionSpec>& ts) {
  std::vector<TransactionRecord> records;
  for (const TransactionSpec& t : ts) {
    TransactionRecord r;
    r.set_JCODE(t.jcode);
    r.set_TDATE(t.date);
    r.set_REF(t.ref);
    r.set_EXPL(t.expl);
    r.set_ACCTNO(t.account);
    r.set_AMOUNT(t.amount);
    records.push_back(r);
  }
  return file_bytes(records);
}

std::string control_bytes(const ControlSpec& c, std::size_t transactions) {
  ControlRecord r;
  // Without an explicit count the record agrees with the number of transactions given; setting
  // trancount lets a test make the two disagree.
  r.set_TRANCOUNT(c.trancount.value_or(static_cast<int16_t>(transactions)));
  r.set_JRNLTOTAL(c.jrnltotal);
  r.set_PRINTFLAGS(c.printflags);
  std::string bytes = r.bytes();
  // The extra text goes straight into the finished bytes at offsets 35 to 38, so it must come
  // after all the setters. replace() throws if the record is shorter than 35 bytes.
  bytes.replace(35, 4, read_text(c.extra, 0, 4));
  return bytes;
}

// Numbers the specs from 1 in the order they were added, which must be the order their records are
// written in. Nothing is sorted, and the extra entries follow with their record numbers unchecked:
// two specs and an extra entry for record 9 give 1, 2, 9.
template <class Spec>
std::string index_bytes(const std::vector<Spec>& specs, const std::vector<std::pair<std::string, int16_t>>& extra) {
  std::vector<KeyedIndexEntry> entries;
  for (std::size_t i = 0; i < specs.size(); ++i)
    entries.emplace_back(specs[i].key, static_cast<int16_t>(i + 1));
  for (const auto& [key, record] : extra) entries.emplace_back(key, record);
  return file_bytes(entries);
}

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffer, so a write that fails only at that point still
  // raises the error, as does a file that could not be opened.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

ClientBuilder::ClientBuilder(std::string dir) : dir_(std::move(dir)) {}

ClientBuilder& ClientBuilder::profile(ClientProfileSpec p) {
  profile_ = std::move(p);
  return *this;
}

ClientBuilder& ClientBuilder::account(AccountSpec a) {
  accounts_.push_back(std::move(a));
  return *this;
}

ClientBuilder& ClientBuilder::heading(std::string number, std::string description) {
  return account({.number = std::move(number), .description = std::move(description), .kind = "H"});
}

ClientBuilder& ClientBuilder::index_order(std::vector<std::string> numbers) {
  // An empty list is not the same as no call: it leaves the chart index with nothing but the extra
  // entries.
  index_order_ = std::move(numbers);
  return *this;
}

ClientBuilder& ClientBuilder::index_entry(std::string number, int16_t coarec) {
  extra_index_.emplace_back(std::move(number), coarec);
  return *this;
}

ClientBuilder& ClientBuilder::post_transactions() {
  // Only sets a flag; the amounts are posted in files(), so transactions and accounts added after
  // this call count too.
  post_transactions_ = true;
  return *this;
}

ClientBuilder& ClientBuilder::transaction(TransactionSpec t) {
  transactions_.push_back(std::move(t));
  return *this;
}

ClientBuilder& ClientBuilder::transactions(std::vector<TransactionSpec> ts) {
  for (TransactionSpec& t : ts) transactions_.push_back(std::move(t));
  return *this;
}

ClientBuilder& ClientBuilder::control(ControlSpec c) {
  control_ = std::move(c);
  return *this;
}

ClientBuilder& ClientBuilder::closed_period(int period, std::vector<TransactionSpec> ts, ControlSpec c) {
  // A second call for the same period replaces both its transactions and its control record.
  closed_[period] = ClosedPeriod{std::move(ts), std::move(c)};
  return *this;
}

ClientBuilder& ClientBuilder::journal_description(std::string code, std::string description) {
  journal_descriptions_.emplace_back(std::move(code), std::move(description));
  return *this;
}

ClientBuilder& ClientBuilder::ytd_detail(int period, std::vector<TransactionSpec> ts) {
  ytd_[period] = std::move(ts);
  return *this;
}

ClientBuilder& ClientBuilder::profit_centre(ProfitCentreSpec p) {
  profit_centres_.push_back(std::move(p));
  return *this;
}

ClientBuilder& ClientBuilder::profit_centre_index_entry(std::string key, int16_t gprec) {
  extra_profit_centre_index_.emplace_back(std::move(key), gprec);
  return *this;
}

ClientBuilder& ClientBuilder::statement_line(StatementLineSpec l) {
  statement_lines_.push_back(std::move(l));
  return *this;
}

ClientBuilder& ClientBuilder::statement_index_entry(std::string key, int16_t record) {
  extra_statement_index_.emplace_back(std::move(key), record);
  return *this;
}

ClientBuilder& ClientBuilder::without(std::string_view file_name) {
  without_.push_back(disk_name(file_name));
  return *this;
}

ClientBuilder& ClientBuilder::truncate(std::string_view file_name, std::size_t length) {
  truncate_[disk_name(file_name)] = length;
  return *this;
}

ClientBuilder& ClientBuilder::raw_file(std::string_view file_name, std::string bytes) {
  raw_[disk_name(file_name)] = std::move(bytes);
  return *this;
}

std::map<std::string, std::string> ClientBuilder::files() const {
  std::map<std::string, std::string> out;

  {
    const ClientProfileSpec& p = profile_;
    auto r1 = blank_record<ClientRecord1>();
    r1.set_CLIENTNAME(p.name);
    r1.set_CLIENTNAME2(p.name2);
    r1.set_CLIENTLINE3(p.line3);
    r1.set_CURDATE(p.curdate);
    r1.set_FYEND(p.fyend);
    r1.set_FIRSTINC(p.firstinc);
    r1.set_SECONDACCT(p.second_account);
    r1.set_EXTRATEXT(p.extra_text);
    r1.set_STMTTYPE(p.stmttype);
    auto r2 = blank_record<ClientRecord2>();
    r2.set_YTDOPT(p.ytdopt);
    r2.set_CLIENTLINE4(p.line4);
    r2.set_PERIODSCODE(p.periods_code);
    std::string bytes = r1.bytes() + r2.bytes();
    // Records 3 and 4 are written together or not at all, since a reader such as the statement run
    // tells from the file's length whether a title is there.
    if (!p.title3.empty() || !p.title4.empty()) {
      auto r3 = blank_record<ClientTitleRecord>();
      r3.set_TITLE(p.title3);
      auto r4 = blank_record<ClientTitleRecord>();
      r4.set_TITLE(p.title4);
      bytes += r3.bytes() + r4.bytes();
    }
    out[disk_name(kClientFileName)] = bytes;
  }

  {
    // Posting works on a copy, so calling files() again does not add the transactions a second
    // time.
    std::vector<AccountSpec> accounts = accounts_;
    if (post_transactions_)
      for (const TransactionSpec& t : transactions_) {
        if (trim(t.account) == "*") continue;
        for (AccountSpec& a : accounts)
          if (trim(a.number) == trim(t.account)) {
            // Adds to the first current-posting slot and rounds to hundredths, so binary fractions
            // do not pile up: 100.25 + 50.10 gives 15035 hundredths, stored as 150.35. The break
            // posts to the first matching account only; a transaction that matches none changes no
            // balance but still goes into the transaction file.
            a.curpost[0] = round_half_even((a.curpost[0] + t.amount) * 100) / 100;
            break;
          }
      }
    std::vector<ChartRecord> chart;
    for (const AccountSpec& a : accounts) chart.push_back(chart_record(a));
    out[disk_name(kChartFileName)] = file_bytes(chart);

    std::vector<ChartIndexEntry> index;
    if (index_order_) {
      // Only the index follows the given order; the chart keeps its own. With accounts 100 and
      // 200, the order 200, 100 gives record numbers 2, 1. Numbers are compared exactly here,
      // blanks included; one without an account gets no entry, and one shared by several accounts
      // gets an entry for each.
      for (const std::string& number : *index_order_)
        for (std::size_t i = 0; i < accounts.size(); ++i)
          if (accounts[i].number == number) index.emplace_back(number, static_cast<int16_t>(i + 1));
    } else {
      for (std::size_t i = 0; i < accounts.size(); ++i)
        index.emplace_back(accounts[i].number, static_cast<int16_t>(i + 1));
    }
    for (const auto& [number, coarec] : extra_index_) index.emplace_back(number, coarec);
    out[std::string(kChartIndexFileName)] = file_bytes(index);
  }

  out[std::string(kTransactionFileName)] = transaction_bytes(transactions_);
  out[std::string(kControlFileName)] = control_bytes(control_, transactions_.size());
  for (const auto& [period, closed] : closed_) {
    out[closed_transaction_file_name(period)] = transaction_bytes(closed.transactions);
    out[closed_control_file_name(period)] = control_bytes(closed.control, closed.transactions.size());
  }

  if (!journal_descriptions_.empty()) {
    std::vector<JournalDescriptionRecord> records;
    for (const auto& [code, description] : journal_descriptions_) records.emplace_back(code, description);
    out[std::string(kJournalDescriptionsFileName)] = file_bytes(records);
  }
  for (const auto& [period, ts] : ytd_) out[ytd_detail_file_name(period)] = transaction_bytes(ts);

  // Extra index entries alone are enough to produce both files, the record file then having no
  // records for them to point at.
  if (!profit_centres_.empty() || !extra_profit_centre_index_.empty()) {
    std::vector<ProfitCentreRecord> records;
    for (const ProfitCentreSpec& p : profit_centres_) {
      auto r = blank_record<ProfitCentreRecord>();
      r.set_key(p.key);
      r.set_GPDESC(p.description);
      r.set_GPTYPE(p.type);
      for (std::size_t k = 0; k < p.sales.size(); ++k) r.set_SALESACCT(static_cast<int>(k + 1), p.sales[k]);
      for (std::size_t k = 0; k < p.costs.size(); ++k) r.set_COSTACCT(static_cast<int>(k + 1), p.costs[k]);
      records.push_back(r);
    }
    out[std::string(kProfitCentreFileName)] = file_bytes(records);
    out[std::string(kProfitCentreIndexFileName)] = index_bytes(profit_centres_, extra_profit_centre_index_);
  }

  if (!statement_lines_.empty() || !extra_statement_index_.empty()) {
    std::vector<StatementLineRecord> records;
    for (const StatementLineSpec& l : statement_lines_) {
      auto r = blank_record<StatementLineRecord>();
      r.set_key(l.key);
      // The 35 characters are stored in two fields, the first 30 in DESC and the last 5 in DESCX.
      const std::string text = fixed(l.text, 35);
      r.set_DESC(text.substr(0, 30));
      r.set_DESCX(text.substr(30));
      r.set_LINECODE(l.code);
      for (int k = 1; k <= 3; ++k) r.set_AMT(k, l.amt[static_cast<std::size_t>(k - 1)]);
      for (int k = 1; k <= kStatementBalanceSlots; ++k) r.set_BAL(k, l.bal[static_cast<std::size_t>(k - 1)]);
      records.push_back(r);
    }
    out[disk_name(kStatementLayoutFileName)] = file_bytes(records);
    out[std::string(kStatementIndexFileName)] = index_bytes(statement_lines_, extra_statement_index_);
  }

  // The order of these three steps matters. Raw bytes come after the removals, so a file named in
  // both is present, and truncation comes last, so it cuts raw bytes too. It only shortens: a
  // 100-byte file cut to 60 has 60 bytes, while a length of 200 leaves it alone, and an absent
  // name is skipped.
  for (const std::string& name : without_) out.erase(name);
  for (const auto& [name, bytes] : raw_) out[name] = bytes;
  for (const auto& [name, length] : truncate_)
    if (auto it = out.find(name); it != out.end() && it->second.size() > length) it->second.resize(length);
  return out;
}

void ClientBuilder::write() const {
  std::error_code ec;
  // The error code keeps this call from throwing; a directory that could not be made shows up as
  // the exception from write_bytes. Files already there under names not in the map stay as they
  // are.
  std::filesystem::create_directories(dir_, ec);
  for (const auto& [name, bytes] : files()) write_bytes(dir_ + "/" + name, bytes);
}

std::string statement_code(const StatementCodeSpec& c) {
  // Code positions count from 1, so position p is code[p - 1]: the level, position 9, goes into
  // code[8]. Positions 2, 11 and 13 to 20 stay blank.
  std::string code(20, ' ');
  code[0] = c.kind;
  code[2] = c.sign;
  code[3] = c.text_column;
  code[4] = c.amount_column;
  code[5] = c.currency;
  code[6] = c.spacing;
  code[7] = c.underline;
  code[8] = c.level;
  code[9] = c.zero;
  code[11] = c.second_kind;
  return code;
}

std::string ClientBuilder::statement_config_bytes(const StatementConfigSpec& c) {
  // The first record holds the pitch and currency symbol, and the text lines follow from the
  // second, so line k of the spec, counted from 0, lands at index k + 1.
  std::vector<StatementConfigRecord> records(1 + kStatementConfigLines);
  records[0] = blank_record<StatementConfigRecord>();
  records[0].set_PITCH(c.pitch);
  records[0].set_CURRSYM(c.currsym);
  for (int k = 0; k < kStatementConfigLines; ++k) records[static_cast<std::size_t>(k + 1)].set_LINE(c.lines[static_cast<std::size_t>(k)]);
  return file_bytes(records);
}

void ClientBuilder::write_statement_config(const std::string& dir, int set, const StatementConfigSpec& c) {
  // The directory must already exist, as nothing here creates it.
  write_bytes(dir + "/" + statement_config_file_name(set), statement_config_bytes(c));
}

}  // namespace qlrpt
