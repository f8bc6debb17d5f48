// The books as a journal, read back by the real tools: hledger and
// bean-check accept every journal, every chart account's balance from
// hledger and ledger is the trial balance's figure for it, and the suspense
// account is posted exactly where the client's books do not balance. The
// demo's journal is compared whole with a reviewed golden in each format.
#include "books/journal_run.h"

#include <tuple>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/run_context.h"
#include "batch/export_run.h"
#include "platform/fake_platform.h"
#include "testing/client_builder.h"
#include "tests/support/golden.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_tool;
using testing::TempDir;
using Balances = std::map<std::string, int64_t>;  // account number to cents, debit positive

constexpr JournalFormat kFormats[] = {JournalFormat::kHledger, JournalFormat::kLedger, JournalFormat::kBeancount};

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path().string());
  return files;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

int64_t cents_of(const std::string& decimal) { return std::llround(std::stod(decimal) * 100); }

// "Balance sheet:1010 Cash" -> "1010"; the books' own accounts by their name.
std::string number_of(const std::string& account) {
  const std::string name = account.substr(account.find(':') + 1);
  return name.substr(0, name.find(' '));
}

class BooksJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"hledger", "ledger", "bean-check"})
      ASSERT_TRUE(testing::has_tool(tool)) << tool << " is missing; scripts/setup installs it";
  }

  std::string client() const { return dir.file("client"); }

  std::string journal(JournalFormat format, int period = 0, bool year = false) {
    JournalRequest r{.client = client(), .format = format, .period = period, .year = year};
    std::string text;
    const JournalResult result = journal_of(platform, r, text);
    EXPECT_EQ(result.status, JournalResult::kDone) << result.message;
    return text;
  }

  std::string written(JournalFormat format, int period = 0, bool year = false) {
    const std::string path = dir.file(std::string("books.") + std::string(journal_format_name(format)));
    testing::write_file(path, journal(format, period, year));
    return path;
  }

  // The trial balance's figure of every account it lists, from its export.
  Balances trial_balance() {
    ExportRequest r{.client = client(), .code = "TB", .format = ExportFormat::kJson, .output = "-"};
    const ExportResult result = collect_export(platform, r);
    EXPECT_EQ(result.status, ExportResult::kDone) << result.message;
    Balances tb;
    for (const Row& row : result.document.rows) {
      if (row.kind() != "account") continue;
      const Cell* debit = row.find("ledger_debit");
      const Cell* credit = row.find("ledger_credit");
      std::string number(row.text(*row.find("account")));
      number.erase(number.find_last_not_of(' ') + 1);
      tb[number] += (debit ? debit->number : 0) - (credit ? credit->number : 0);
    }
    return tb;
  }

  Balances hledger_balances(const std::string& path) {
    const testing::ProgramRun run = run_tool({"hledger", "-f", path, "bal", "--flat", "--no-total", "-O", "csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    Balances b;
    for (const std::string& line : lines_of(run.out)) {
      if (line.starts_with("\"account\"")) continue;
      const std::size_t comma = line.find("\",\"");
      b[number_of(line.substr(1, comma - 1))] += cents_of(line.substr(comma + 3, line.size() - comma - 4));
    }
    return b;
  }

  Balances ledger_balances(const std::string& path) {
    const testing::ProgramRun run = run_tool({"ledger", "--pedantic", "-f", path, "bal", "--flat", "--no-total",
                                              "--format", "%(account)\t%(quantity(display_total))\n"});
    EXPECT_EQ(run.status, 0) << run.err;
    Balances b;
    for (const std::string& line : lines_of(run.out)) {
      const std::size_t tab = line.find('\t');
      b[number_of(line.substr(0, tab))] += cents_of(line.substr(tab + 1));
    }
    return b;
  }

  // Both tools read every format's journal, and give each account the
  // trial balance's figure; the suspense account's lines are returned.
  std::vector<std::string> check_with_tools(int period = 0, bool year = false) {
    const Balances tb = trial_balance();
    const std::string hledger = written(JournalFormat::kHledger, period, year);
    const std::string ledger = written(JournalFormat::kLedger, period, year);
    const std::string bean = written(JournalFormat::kBeancount, period, year);
    const testing::ProgramRun check = run_tool({"hledger", "-f", hledger, "check", "accounts"});
    EXPECT_EQ(check.status, 0) << check.err;
    const testing::ProgramRun bean_check = run_tool({"bean-check", bean});
    EXPECT_EQ(bean_check.status, 0) << bean_check.out << bean_check.err;
    for (Balances got : {hledger_balances(hledger), ledger_balances(ledger)}) {
      if (period != 0) continue;  // the trial balance is of the current period
      for (const auto& [number, cents] : tb) EXPECT_EQ(got[number], cents) << "account " << number;
      for (const auto& [number, cents] : got) {
        if (!tb.contains(number) && number != "Suspense" && number != "Opening") {
          EXPECT_EQ(cents, 0) << "account " << number << " is not in the trial balance";
        }
      }
    }
    std::vector<std::string> suspense;
    for (const std::string& line : lines_of(read_file(hledger)))
      if (line.starts_with("    Balance sheet:Suspense")) suspense.push_back(line);
    return suspense;
  }

  TempDir dir;
  FakePlatform platform;
};

TEST_F(BooksJournal, DemoInEveryFormatMatchesItsGolden) {
  write_demo_client(client());
  for (const JournalFormat f : kFormats) {
    std::string text = journal(f);
    const std::size_t at = text.find(client());
    ASSERT_NE(at, std::string::npos);
    text.replace(at, client().size(), "DEMO");  // the test's folder differs on every run
    EXPECT_GOLDEN("books/demo." + std::string(journal_format_name(f)), text);
  }
}

TEST_F(BooksJournal, DemoReadsBackWithTheTrialBalanceFiguresAndNoSuspense) {
  write_demo_client(client());
  const auto before = snapshot(client());
  struct Case {
    int period;
    bool year;
  };
  // The current period, the whole year (nine periods from the year-to-date
  // files, one from a closed period's file), a closed period of each kind.
  for (const Case c : {Case{0, false}, Case{0, true}, Case{10, false}, Case{5, false}}) {
    SCOPED_TRACE("period " + std::to_string(c.period) + (c.year ? " year" : ""));
    EXPECT_EQ(check_with_tools(c.period, c.year), std::vector<std::string>{});
  }
  EXPECT_EQ(snapshot(client()), before) << "the journal changed or created a client file";
}

// A small client of the current period 11: cash, payables, a heading, a
// deleted account, sales and an expense, with a balanced opening.
// chart_extra: more in the chart's postings of the expense account than its
// transactions give.
ClientBuilder small_client(const std::string& dir, double chart_extra = 0) {
  ClientBuilder b(dir);
  b.profile({.name = "SMALL CO", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
  b.account({.number = "1010", .description = "Cash", .balfwd = {1000.00}});
  b.account({.number = "2010", .description = "Payables", .balfwd = {-600.00}});
  b.heading("3000", "EQUITY");
  b.account({.number = "3100", .description = "Retained: earnings; net", .balfwd = {-400.00}});
  b.account({.number = "3200", .description = "***DELETED***"});
  b.account({.number = "4010", .description = "Sales"});
  b.account({.number = "6010", .description = "Expenses", .curpost = {chart_extra}});
  // Texts the tools' syntax would misread if written as they stand: quotes,
  // a leading "*" (a status mark), "WORD: " (metadata), ";" (a comment).
  b.transactions({{.jcode = "CR", .date = "110226", .ref = "R1", .expl = "Counter \"cash\" sales", .account = "1010", .amount = 250.00},
                  {.jcode = "CR", .date = "110226", .ref = "R1", .expl = "Counter \"cash\" sales", .account = "4010", .amount = -250.00},
                  {.jcode = "CD", .date = "110526", .ref = "C1", .expl = "*memo", .account = "*", .amount = 0},
                  {.jcode = "CD", .date = "110526", .ref = "C1", .expl = "Stationery: pens; ink", .account = "6010", .amount = 40.00},
                  {.jcode = "CD", .date = "110526", .ref = "C1", .expl = "Stationery: pens; ink", .account = "1010", .amount = -40.00}});
  return b;
}

TEST_F(BooksJournal, SuspenseIsPostedExactlyWhereTheBooksDoNotBalance) {
  struct Case {
    const char* name;
    std::function<void(ClientBuilder&)> damage;
    std::vector<std::string> why;  // one suspense posting each, by its note
    double chart_extra = 0;
  };
  const std::vector<Case> cases = {
      {"sound books", [](ClientBuilder& b) { b.post_transactions(); }, {}},
      {"an entry that does not balance",
       [](ClientBuilder& b) {
         b.transaction({.jcode = "GJ", .date = "111026", .ref = "J1", .expl = "Short", .account = "6010", .amount = 100.00})
             .transaction({.jcode = "GJ", .date = "111026", .ref = "J1", .expl = "Short", .account = "1010", .amount = -95.00})
             .post_transactions();
       },
       {"does not balance; its postings net to 5.00"}},
      {"accounts the chart does not hold",
       [](ClientBuilder& b) {
         b.transaction({.jcode = "GJ", .date = "111126", .ref = "J2", .expl = "Lost", .account = "9999", .amount = 50.00})
             .transaction({.jcode = "GJ", .date = "111126", .ref = "J2", .expl = "Lost", .account = "1010", .amount = -50.00})
             .transaction({.jcode = "GJ", .date = "111226", .ref = "J3", .expl = "Heading", .account = "3000", .amount = 20.00})
             .transaction({.jcode = "GJ", .date = "111226", .ref = "J3", .expl = "Deleted", .account = "3200", .amount = -20.00})
             .post_transactions();
       },
       {"account 9999 is not in the chart", "account 3000 is a heading of the chart", "account 3200 is deleted in the chart"}},
      {"a torn tail",
       [](ClientBuilder& b) { b.post_transactions().truncate("GLTRAN", 5 * 54 - 10); },
       {"record 5 of GLTRAN is cut short (44 of 54 bytes); its amount is lost",
        "does not balance; its postings net to 40.00", "the chart's balances the transactions do not give"}},
      {"a chart that disagrees with its transactions", [](ClientBuilder& b) { b.post_transactions(); },
       {"the chart's balances the transactions do not give"}, 5.00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(client());
    ClientBuilder b = small_client(client(), c.chart_extra);
    c.damage(b);
    b.write();
    const std::vector<std::string> suspense = check_with_tools();
    ASSERT_EQ(suspense.size(), c.why.size()) << ::testing::PrintToString(suspense);
    for (std::size_t i = 0; i < c.why.size(); ++i) EXPECT_NE(suspense[i].find(c.why[i]), std::string::npos) << suspense[i];
  }
}

// Entries are runs of consecutive records of one reference and journal
// code, as the journal listing groups them; in the first period an income
// statement account above FIRSTINC brings nothing forward, as in the trial
// balance; and a client without period files gains none.
TEST_F(BooksJournal, EntriesAreRunsOfOneReferenceAndJournalCode) {
  ClientBuilder b(client());
  b.profile({.name = "FIRST PERIOD", .curdate = "013126", .fyend = 1231, .firstinc = "400"});
  b.account({.number = "1010", .description = "Cash", .balfwd = {500.00}});
  b.account({.number = "400", .description = "Sales at FIRSTINC", .balfwd = {-200.00}});
  b.account({.number = "4010", .description = "Sales", .balfwd = {-300.00}});
  const auto line = [](const char* jcode, const char* ref, const char* account, double amount) {
    return TransactionSpec{.jcode = jcode, .date = "011526", .ref = ref, .expl = "x", .account = account, .amount = amount};
  };
  b.transactions({line("GJ", "1", "1010", 10), line("GJ", "1", "4010", -10), line("CD", "1", "1010", 5),
                  line("CD", "1", "4010", -5), line("GJ", "1", "1010", 1), line("GJ", "1", "4010", -1)});
  b.post_transactions().without("GLTRAN.CTL").write();
  const auto before = snapshot(client());

  RunContext ctx(platform);
  const Books books = read_books(ctx, client(), {});
  ASSERT_EQ(books.entries.size(), 3u);
  for (const auto& [e, journal, cents] : {std::tuple{0, "GJ", 1000}, std::tuple{1, "CD", 500}, std::tuple{2, "GJ", 100}}) {
    EXPECT_EQ(books.entries[e].journal, journal);
    ASSERT_EQ(books.entries[e].postings.size(), 2u);
    EXPECT_EQ(books.entries[e].postings[0].amount.cents(), cents);
  }
  ASSERT_EQ(books.accounts.size(), 3u);
  EXPECT_EQ(books.accounts[1].opening.cents(), -20000);  // FIRSTINC itself keeps its balance brought forward
  EXPECT_EQ(books.accounts[2].opening.cents(), 0);
  EXPECT_EQ(books.opening.notes, std::vector<std::string>{"4010 brings -300.00 of last year, left out"});
  EXPECT_FALSE(books.closing.has_value());
  // Last year's income not yet closed is equity brought forward, not a
  // fault: the opening entry takes it against the opening balances.
  ASSERT_FALSE(books.opening.postings.empty());
  EXPECT_EQ(books.opening.postings.back().account, kOpeningAccount);
  EXPECT_EQ(books.opening.postings.back().amount.cents(), -30000);
  EXPECT_EQ(check_with_tools(), std::vector<std::string>{});
  EXPECT_EQ(snapshot(client()), before);
}

}  // namespace
}  // namespace qlrpt
