/*
 * Turns a ClientSpec into the bytes of the host's files and stores them, in two separate steps.
 * client_files works in memory alone and returns a map from disk name to bytes, which can be
 * altered before write_client_files puts it on disk. Each index is numbered from the same list, in
 * the same order, as the records it points to, and that keeps the two in step. The statement
 * configuration bypasses the map and goes straight to its own file.
 */
#include "data/client_writer.h"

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
#include "core/unshared_file.h"

namespace qlrpt {

std::string disk_name(std::string_view host_name) {
  std::string n(host_name);
  // Takes off one dot at most: "CLIENT." gives "CLIENT", and a name without a trailing dot passes
  // unchanged.
  if (!n.empty() && n.back() == '.') n.pop_back();
  return n;
}

namespace {

// Host records carry blanks where nothing is stored; amounts and integers
// are written over them.
template <class Record>
Record blank_record() {
  // A 16-bit field left unset here reads 8224 (two blanks, 0x2020), not 0, so numbers must be set
  // even when they are zero.
  return Record(std::string(Record::kLength, ' '));
}

ChartRecord chart_record(const AccountSpec& a) {
  auto r = blank_record<ChartRecord>();
  r.set_ACCTNO(a.number);
  r.set_ACCTDESC(a.description);
  if (!a.kind.empty()) r.set_code_position(1, a.kind[0]);
  if (a.posting_flag) r.set_code_position(12, 'R');
  r.set_YTDFLAG(a.ytd_flag);
  r.set_TAXCODE(a.tax_code);
  // The record counts its balances from 1, the spec's arrays from 0; neither count constant may
  // exceed the size of its array.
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
  // A given trancount wins even when it disagrees with the transactions, which lets a caller store
  // a deliberate mismatch.
  r.set_TRANCOUNT(c.trancount.value_or(static_cast<int16_t>(transactions)));
  r.set_JRNLTOTAL(c.jrnltotal);
  r.set_PRINTFLAGS(c.printflags);
  std::string bytes = r.bytes();
  // The replacement must be exactly 4 bytes long: a shorter one would pull later bytes forward and
  // shorten the record.
  bytes.replace(35, 4, read_text(c.extra, 0, 4));
  return bytes;
}

// Pairs each key with its record number from 1, so specs[0] gets 1. Keys are neither sorted nor
// checked for duplicates, and the 16-bit number limits an indexed file to 32767 records.
template <class Spec>
std::string index_bytes(const std::vector<Spec>& specs) {
  std::vector<KeyedIndexEntry> entries;
  for (std::size_t i = 0; i < specs.size(); ++i)
    entries.emplace_back(specs[i].key, static_cast<int16_t>(i + 1));
  return file_bytes(entries);
}

void write_bytes(const std::string& path, std::string_view bytes) {
  // Throws before the stream below opens with trunc, which would empty an existing file.
  if (!unshare_before_writing(path, false)) throw std::runtime_error("cannot write " + path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close, since buffered bytes may fail only when flushed; a failed opening is
  // caught here too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Chart, chart index, transactions and control are produced even for an empty spec; journal
// descriptions, profit centres and statement layout only when they have entries.
std::map<std::string, std::string> client_files(const ClientSpec& spec) {
  std::map<std::string, std::string> out;

  {
    const ClientProfileSpec& p = spec.profile;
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
    // One title is enough to write both records, giving 4 x 151 = 604 bytes. Without them the file
    // is 302 bytes, which read_client_file takes as having no title.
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
    // A copy, so that posting changes the chart written below and leaves the spec alone.
    std::vector<AccountSpec> accounts = spec.accounts;
    if (spec.post_transactions)
      for (const TransactionSpec& t : spec.transactions) {
        if (trim(t.account) == "*") continue;
        // The first account with the number takes the amount; a transaction whose account is not
        // in the chart posts nowhere.
        for (AccountSpec& a : accounts)
          if (trim(a.number) == trim(t.account)) {
            // Brought back to whole cents after each posting so binary errors do not build up: 0.1
            // + 0.2 becomes 30.000000000000004 cents, then 30, then 0.3.
            a.curpost[0] = round_half_even((a.curpost[0] + t.amount) * 100) / 100;
            break;
          }
      }
    std::vector<ChartRecord> chart;
    for (const AccountSpec& a : accounts) chart.push_back(chart_record(a));
    out[disk_name(kChartFileName)] = file_bytes(chart);

    std::vector<ChartIndexEntry> index;
    // Must walk accounts in the order the chart was built, or the numbers would point at other
    // accounts' records.
    for (std::size_t i = 0; i < accounts.size(); ++i) index.emplace_back(accounts[i].number, static_cast<int16_t>(i + 1));
    out[std::string(kChartIndexFileName)] = file_bytes(index);
  }

  out[std::string(kTransactionFileName)] = transaction_bytes(spec.transactions);
  out[std::string(kControlFileName)] = control_bytes(spec.control, spec.transactions.size());
  // Each closed period yields a pair of files, its default count taken from its own transactions,
  // not the current ones.
  for (const auto& [period, closed] : spec.closed) {
    out[closed_transaction_file_name(period)] = transaction_bytes(closed.transactions);
    out[closed_control_file_name(period)] = control_bytes(closed.control, closed.transactions.size());
  }

  if (!spec.journal_descriptions.empty()) {
    std::vector<JournalDescriptionRecord> records;
    for (const auto& [code, description] : spec.journal_descriptions) records.emplace_back(code, description);
    out[std::string(kJournalDescriptionsFileName)] = file_bytes(records);
  }
  for (const auto& [period, ts] : spec.ytd) out[ytd_detail_file_name(period)] = transaction_bytes(ts);

  if (!spec.profit_centres.empty()) {
    std::vector<ProfitCentreRecord> records;
    for (const ProfitCentreSpec& p : spec.profit_centres) {
      auto r = blank_record<ProfitCentreRecord>();
      r.set_key(p.key);
      r.set_GPDESC(p.description);
      r.set_GPTYPE(p.type);
      // Slots beyond the given accounts keep their blanks.
      for (std::size_t k = 0; k < p.sales.size(); ++k) r.set_SALESACCT(static_cast<int>(k + 1), p.sales[k]);
      for (std::size_t k = 0; k < p.costs.size(); ++k) r.set_COSTACCT(static_cast<int>(k + 1), p.costs[k]);
      records.push_back(r);
    }
    out[std::string(kProfitCentreFileName)] = file_bytes(records);
    out[std::string(kProfitCentreIndexFileName)] = index_bytes(spec.profit_centres);
  }

  if (!spec.statement_lines.empty()) {
    std::vector<StatementLineRecord> records;
    for (const StatementLineSpec& l : spec.statement_lines) {
      auto r = blank_record<StatementLineRecord>();
      r.set_key(l.key);
      // Padding first makes the split below possible: substr(30) throws on a text shorter than 30.
      // A 32-character text puts 30 in DESC and 2 in DESCX.
      const std::string text = fixed(l.text, 35);
      r.set_DESC(text.substr(0, 30));
      r.set_DESCX(text.substr(30));
      r.set_LINECODE(l.code);
      for (int k = 1; k <= 3; ++k) r.set_AMT(k, l.amt[static_cast<std::size_t>(k - 1)]);
      for (int k = 1; k <= kStatementBalanceSlots; ++k) r.set_BAL(k, l.bal[static_cast<std::size_t>(k - 1)]);
      records.push_back(r);
    }
    out[disk_name(kStatementLayoutFileName)] = file_bytes(records);
    out[std::string(kStatementIndexFileName)] = index_bytes(spec.statement_lines);
  }
  return out;
}

// A directory that cannot be created shows up as a failed write of the first file. Files go out in
// name order, those written before a failure remain, and files in dir that the map does not name
// are left alone.
void write_client_files(const std::string& dir, const std::map<std::string, std::string>& files) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& [name, bytes] : files) write_bytes(dir + "/" + name, bytes);
}

// Indexes are the spec's positions less one, so zero, position 10, goes to code[9].
std::string statement_code(const StatementCodeSpec& c) {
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

std::string statement_config_bytes(const StatementConfigSpec& c) {
  std::vector<StatementConfigRecord> records(1 + kStatementConfigLines);
  records[0] = blank_record<StatementConfigRecord>();
  records[0].set_PITCH(c.pitch);
  records[0].set_CURRSYM(c.currsym);
  // Record 1 holds pitch and currency symbol, so lines[0] goes to records[1], the second record.
  for (int k = 0; k < kStatementConfigLines; ++k) records[static_cast<std::size_t>(k + 1)].set_LINE(c.lines[static_cast<std::size_t>(k)]);
  return file_bytes(records);
}

// dir must already exist: unlike write_client_files, nothing here creates it.
void write_statement_config(const std::string& dir, int set, const StatementConfigSpec& c) {
  write_bytes(dir + "/" + statement_config_file_name(set), statement_config_bytes(c));
}

}  // namespace qlrpt
