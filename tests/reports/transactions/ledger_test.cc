#include "reports/transactions/ledger.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "testing/client_builder.h"
#include "data/period_files.h"
#include "core/host_text.h"
#include "tests/support/golden.h"
#include "tests/support/library_fixture.h"
#include "tests/support/process.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using namespace std::string_literals;
using testing::file_exists;
using testing::lines_of;
using testing::read_file;
using testing::write_file;

constexpr std::size_t kScreenHeadingLines = 9;

// A line built the way the report places its pieces: each text starts at its
// column (from 1), blanks before it.
struct Cols {
  std::string s;
  Cols& at(int column, std::string_view text) {
    EXPECT_LE(s.size(), static_cast<std::size_t>(column - 1)) << "pieces overlap at column " << column;
    s.resize(static_cast<std::size_t>(column - 1), ' ');
    s += text;
    return *this;
  }
  operator std::string() const { return s; }
};
Cols at(int column, std::string_view text) { return Cols{}.at(column, text); }

AccountSpec account(std::string number, std::string description, double balfwd1 = 0, double curpost1 = 0) {
  AccountSpec a{.number = std::move(number), .description = std::move(description)};
  a.balfwd[0] = balfwd1;
  a.curpost[0] = curpost1;
  return a;
}

TransactionSpec txn(std::string account, double amount, std::string ref = "R1", std::string expl = "Entry",
                    std::string jcode = "GJ", std::string date = "113026") {
  return {.jcode = std::move(jcode), .date = std::move(date), .ref = std::move(ref), .expl = std::move(expl),
          .account = std::move(account), .amount = amount};
}

// The block of one account without transactions, as listed on the screen.
const std::string kBeginning = "      Beginning Balance:";
const std::string kEnding = "      Ending Balance:";
const std::string kTotalsCaption = "Total Current Month Postings";
const std::string kTotalsRule = "\x1bj\x12" + std::string(80, '-');
const std::string kDoubleRule = std::string(56, ' ') + "\x1bj\x12" + std::string(11, '=') + "\x1b" "F " +
                                std::string(11, '=') + "\x1b" "F";

std::string totals_line(std::string_view debit, std::string_view credit) {
  return at(21, kTotalsCaption).at(57, std::string(debit) + std::string(credit));
}

// Runs the ledger of the client in f's directory as a "LEDG" request through
// REPORTPROC leaves it: the run state set, report.txt opened unless the mode
// names a line printer or is one the host only uses directly. Gives the
// bytes of report.txt (empty when there is none).
std::string run_ledger(testing::LibraryFixture& f, const std::string& mode) {
  testing::prepare_as_reportproc(f.ctx, f.client(), "LEDG", mode);
  std::string id = f.client(), m = mode;
  int16_t option = 7;
  PRINTLEDGER(f.ctx, id, m, option);
  EXPECT_EQ(id, f.client());
  EXPECT_EQ(m, mode);
  EXPECT_EQ(option, 7);
  return file_exists(f.dir.file("report.txt")) ? read_file(f.dir.file("report.txt")) : std::string();
}

// The lines after the first page heading of a screen report.
std::vector<std::string> body(const std::string& report) {
  std::vector<std::string> lines = lines_of(report);
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(kScreenHeadingLines, lines.size())));
  return lines;
}

class Ledger : public ::testing::Test, public testing::LibraryFixture {
 protected:
  Ledger() : b(client()) {
    b.profile({.name = "TEST CLIENT", .name2 = "Main Street", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
    platform.printer_choice = "x*LPT1:*drv*N";
  }

  std::string run(const std::string& mode = "S") {
    b.write();
    return run_ledger(*this, mode);
  }

  std::string report_path() const { return client() + "\\report.txt"; }
  std::string control() const { return read_file(dir.file("GLTRAN.CTL")); }

  ClientBuilder b;
};

// ---------------------------------------------------------------- whole reports

TEST_F(Ledger, DemoClientOnScreen) {
  write_demo_client(client());
  EXPECT_GOLDEN("ledger/demo_screen.txt", testing::with_fixed_client_id(run_ledger(*this, "S"), client()));
  EXPECT_EQ(platform.events, std::vector<std::string>{"run notepad " + report_path()});
  EXPECT_TRUE(ControlRecord(control()).is_printed(kPrintedLedger));
}

TEST_F(Ledger, DemoClientPrinted) {
  write_demo_client(client());
  EXPECT_GOLDEN("ledger/demo_printed.txt", testing::with_fixed_client_id(run_ledger(*this, "P"), client()));
  EXPECT_EQ(platform.events, (std::vector<std::string>{"printer " + report_path(),
                                                       "print " + report_path() + ",LPT1,drv,/NP /80"}));
  EXPECT_EQ(ctx.state().RULE1, "\xc4");
  EXPECT_EQ(ctx.state().RULE2, "\xcd");
}

// ---------------------------------------------------------------- small fixtures, whole reports

// A period without transactions: accounts with a balance or chart postings
// only; a zero account and a heading are left out.
void no_transactions(ClientBuilder& b) {
  b.heading("1000", "ASSETS")
      .account(account("1010", "Cash", 1500.25))
      .account(account("1020", "Savings"))
      .account(account("2010", "Payables", -320.10))
      .account(account("4010", "Sales", 0, -25));
}

void memo_entries_only(ClientBuilder& b) {
  b.profile().ytdopt = "A";
  b.account(account("1010", "Cash", 100))
      .transaction(txn("*", 0, "M1", "Note for the file"))
      .transaction(txn("*1", 55, "M2", "Starts with a star"));
}

// Fiscal period 1: 400 and 5000 are income accounts (not below FIRSTINC) and
// begin at zero; 5000, with nothing else, is left out.
void first_fiscal_period(ClientBuilder& b) {
  b.profile().curdate = "013126";
  b.account(account("1010", "Cash", 500))
      .account(account("3999", "Suspense", 10))
      .account(account("400", "Sales", -900))
      .account(account("5000", "Cost of sales", 77))
      .transaction(txn("400", -12, "S1", "Cash sale", "CR", "011526"))
      .transaction(txn("1010", 12, "S1", "Cash sale", "CR", "011526"))
      .post_transactions();
}

// Cash's last transaction is the line that passes the page length: a page
// with a heading of 7 lines (screen) or 8 (printer) takes 2 + 46 or 2 + 45
// lines of an account before the next one passes 55.
void page_break_after_last_transaction(ClientBuilder& b, int transactions) {
  b.account(account("1010", "Cash")).account(account("1020", "Bank"));
  for (int k = 0; k < transactions; ++k) b.transaction(txn("1010", 1));
  b.transaction(txn("1020", -transactions)).post_transactions();
}

// Beginning balances on either side of the grouped masks' range; the
// ending balances take the wide mask for the account total too.
void wide_balances(ClientBuilder& b) {
  b.account(account("1010", "Cash", 50'000'000))
      .account(account("2010", "Loan", -50'000'000))
      .transaction(txn("1010", 100, "D1", "Deposit", "CR"))
      .transaction(txn("2010", -100, "L1", "Interest", "GJ"))
      .post_transactions();
}

void caution(ClientBuilder& b) {
  b.account(account("1010", "Cash", 0, 100))
      .account(account("6100", "Rent", 0, -90))
      .transaction(txn("1010", 90, "R1", "Deposit", "CR"))
      .transaction(txn("6100", -90, "R1", "Deposit", "CR"));
}

void out_of_balance(ClientBuilder& b) {
  b.account(account("1010", "Cash"))
      .account(account("2010", "Bank"))
      .transaction(txn("1010", 100, "D1", "Deposit", "CR"))
      .transaction(txn("2010", -60, "C1", "Cheque", "CD"))
      .post_transactions();
}

// 2000 is in no index entry and sorts between the two listed accounts: its
// transaction alone is left out, so the balanced period lists 10.00 more
// debits than credits.
void orphan_in_the_middle(ClientBuilder& b) {
  b.account(account("1000", "Cash"))
      .account(account("3000", "Capital"))
      .transaction(txn("1000", 25, "A", "First deposit", "CR", "110326"))
      .transaction(txn("2000", -10, "B", "No such account", "GJ", "110426"))
      .transaction(txn("3000", -30, "C", "Capital paid in", "GJ", "110526"))
      .transaction(txn("1000", 15, "D", "Second deposit", "CR", "110626"))
      .post_transactions();
}

TEST(LedgerGolden, SmallFixtures) {
  struct Case {
    std::string golden;  // under tests/golden/
    std::string mode;
    void (*fixture)(ClientBuilder&);
  };
  const Case cases[] = {
      {"ledger/no_transactions.txt", "S", no_transactions},
      {"ledger/memo_entries_only.txt", "S", memo_entries_only},
      {"ledger/first_fiscal_period.txt", "S", first_fiscal_period},
      {"ledger/page_break_screen.txt", "S", [](ClientBuilder& b) { page_break_after_last_transaction(b, 47); }},
      {"ledger/page_break_printed.txt", "P", [](ClientBuilder& b) { page_break_after_last_transaction(b, 46); }},
      {"ledger/wide_balances.txt", "S", wide_balances},
      {"ledger/caution.txt", "S", caution},
      {"ledger/out_of_balance.txt", "S", out_of_balance},
      {"ledger/orphan_in_the_middle.txt", "S", orphan_in_the_middle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    testing::LibraryFixture f;
    f.platform.printer_choice = "x*LPT1:*drv*N";
    ClientBuilder b(f.client());
    b.profile({.name = "TEST CLIENT", .name2 = "Main Street", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
    c.fixture(b);
    b.write();
    EXPECT_GOLDEN(c.golden, testing::with_fixed_client_id(run_ledger(f, c.mode), f.client()));
  }
}

TEST_F(Ledger, ScreenHeading) {
  const std::vector<std::string> want = {
      "11/30/26",
      std::string(33, ' ') + "\x1bj$TEST CLIENT" + std::string(26, ' ') + "Page 1",
      "ID: " + client(),
      std::string(24, ' ') + "D E T A I L E D    L E D G E R",
      std::string(19, ' ') + "FOR THE PERIOD ENDING NOVEMBER 30, 2026",
      std::string(79, '-'),
      "Rec.  --Date--  Ref.  Explanation    Transact.   JRNL    ------ Amounts -------",
      "No.             No.                  Total        No.    ---Debit--- --Credit--",
      std::string(79, '-'),
  };
  const std::vector<std::string> lines = lines_of(run("S"));
  ASSERT_GE(lines.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(lines[k], want[k]) << "line " << k + 1;
  EXPECT_EQ(ctx.state().LEDGCLIENT, client());
}

// ---------------------------------------------------------------- heading pieces

TEST_F(Ledger, NamesAreCleanedAndTheSecondNameNeedsAllHeadingLines) {
  b.profile({.name = "  \0ACME\x07"s, .name2 = "Main Street\x1b", .line3 = "12 Quay", .line4 = "Client 1",
             .curdate = "013127"});
  const std::vector<std::string> lines = lines_of(run("S"));
  EXPECT_EQ(lines[1], std::string(37, ' ') + "\x1bj$ACME" + std::string(29, ' ') + "Page 1");
  EXPECT_EQ(lines[2], at(1, "ID: " + client()).at(34, "Main Street").s);
  EXPECT_EQ(lines[4], std::string(20, ' ') + "FOR THE PERIOD ENDING JANUARY 31, 2027");
  EXPECT_EQ(ctx.state().CLIENTNAME, "ACME");
  EXPECT_EQ(ctx.state().CLIENTNAME2, "Main Street");
}

TEST_F(Ledger, ReportDateLine) {
  struct Case {
    std::string rptdate;
    bool client_file;
    std::string want;
  };
  const Case cases[] = {
      {"", true, "11/30/26"},
      {"120126", true, "12/01/26"},
      {"12/01/26", true, "12/01/26"},
      {"12-01-2026", true, "12-01-2026"},
      // No client file: no CURDATE either, so the system date.
      {"", false, "12-21-2026"},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder cb(f.client());
    cb.profile({.name = "X", .curdate = "113026"});
    if (!c.client_file) cb.without("CLIENT");
    cb.write();
    f.ctx.state().RPTDATE = c.rptdate;
    EXPECT_EQ(lines_of(run_ledger(f, "S"))[0], c.want) << '"' << c.rptdate << '"';
  }
}

// ---------------------------------------------------------------- accounts

TEST_F(Ledger, MemoEntriesAreLeftOutAndNoted) {
  b.profile().ytdopt = "A";
  b.account(account("1010", "Cash", 100))
      .transaction(txn("*", 0, "M1", "Note for the file"))
      .transaction(txn("*1", 55, "M2", "Starts with a star"));
  const std::vector<std::string> lines = body(run("S"));
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{totals_line("       0.00 ", "       0.00 "), kDoubleRule,
                                            std::string(80, '-'),
                                            "Memo Entries (Account entered as '*') are not shown on this report - See Journal"}));
  EXPECT_EQ(lines[3], "");  // 1010 has its balances and no transaction lines
  EXPECT_EQ(read_file(dir.file("YTD11.fil")), "");
}

TEST_F(Ledger, FirstFiscalPeriodStartsIncomeAccountsAtZero) {
  struct Case {
    std::string curdate;
    std::vector<std::string> beginnings;  // 1010, 3999, 400, 5000
  };
  const Case cases[] = {
      {"013126", {"       500.00", "        10.00", "         0.00"}},
      {"113026", {"       500.00", "        10.00", "       900.00", "        77.00"}},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder(f.client())
        .profile({.name = "X", .curdate = c.curdate, .fyend = 1231, .firstinc = "400"})
        .account(account("1010", "Cash", 500))
        .account(account("3999", "Suspense", 10))
        .account(account("400", "Sales", -900))
        .account(account("5000", "Cost of sales", 77))
        .transaction(txn("400", -12))
        .transaction(txn("1010", 12))
        .post_transactions()
        .write();
    std::vector<std::string> got;
    for (const std::string& l : lines_of(run_ledger(f, "S")))
      if (l.starts_with(kBeginning)) got.push_back(l.substr(l.size() - 13));
    EXPECT_EQ(got, c.beginnings) << c.curdate;
  }
}

TEST_F(Ledger, BalanceMasksAndSides) {
  struct Case {
    double balance;
    std::string beginning;  // the line after the account's name
    std::string ending;
  };
  const Case cases[] = {
      {50'000'000, at(1, kBeginning).at(55, "50,000,000.00"), at(1, kEnding).at(33, "         0.00").at(55, "  50000000.00")},
      {-50'000'000, at(1, kBeginning).at(67, "  50000000.00"), at(1, kEnding).at(33, "         0.00").at(67, "  50000000.00")},
      {100'000'000, at(1, kBeginning).at(55, " 100000000.00"), at(1, kEnding).at(33, "         0.00").at(55, " 100000000.00")},
      {99'999'999.99, at(1, kBeginning).at(55, "99,999,999.99"), at(1, kEnding).at(33, "         0.00").at(55, "  99999999.99")},
      {-9'999'999.99, at(1, kBeginning).at(67, " 9,999,999.99"), at(1, kEnding).at(33, "         0.00").at(67, " 9,999,999.99")},
      // The ending balance goes wide from 10,000,000 on either side, the
      // beginning balance only on the credit side.
      {10'000'000, at(1, kBeginning).at(55, "10,000,000.00"), at(1, kEnding).at(33, "         0.00").at(55, "  10000000.00")},
      {-10'000'000, at(1, kBeginning).at(67, "  10000000.00"), at(1, kEnding).at(33, "         0.00").at(67, "  10000000.00")},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder(f.client()).profile({.name = "X"}).account(account("1010", "Cash", c.balance)).write();
    const std::vector<std::string> lines = body(run_ledger(f, "S"));
    EXPECT_EQ(lines[1], c.beginning) << c.balance;
    EXPECT_EQ(lines[2], c.ending) << c.balance;
  }
}

// More than half a cent apart: a cent is, a trace of binary rounding in the
// chart's sum is not.
TEST_F(Ledger, CautionNeedsMoreThanHalfACent) {
  struct Case {
    std::array<double, 3> curpost;
    std::vector<double> amounts;
    std::string caution;  // empty: no CAUTION line
  };
  const Case cases[] = {
      {{0.01, 0, 0}, {}, "CAUTION: CURRENT TRANSACTIONS IN CHART OF ACCOUNTS TOTAL            0.01"},
      {{0.1, 0.2, 0}, {0.3}, ""},
      {{25, -5, 0}, {20}, ""},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    AccountSpec cash = account("1010", "Cash");
    cash.curpost = c.curpost;
    ClientBuilder cb(f.client());
    cb.profile({.name = "X"}).account(cash);
    for (double a : c.amounts) cb.transaction(txn("1010", a));
    cb.write();
    const std::vector<std::string> lines = body(run_ledger(f, "S"));
    const std::size_t ending = 2 + c.amounts.size();
    ASSERT_GT(lines.size(), ending + 1) << c.curpost[0];
    EXPECT_TRUE(lines[ending].starts_with(kEnding)) << c.curpost[0] << ": " << lines[ending];
    EXPECT_EQ(lines[ending + 1], c.caution.empty() ? "" : c.caution) << c.curpost[0];
  }
}

// ---------------------------------------------------------------- transactions

TEST_F(Ledger, TransactionLineColumns) {
  b.account(account("1010", "Cash"))
      .transaction(txn("1010", 1'234'567.89, "R100", "Deposit slip 30 Main St.\r", "CR", "113026"))
      .transaction(txn("1010", -999'999.99, "R101", "Paid", "CD", "110126"))
      .transaction(txn("1010", -1'000'000, "R102", "Paid", "CD", "110226"))
      .post_transactions();
  const std::vector<std::string> lines = body(run("S"));
  EXPECT_EQ(lines[2], at(1, "   1").at(7, "11/30/26").at(17, "R100 ").at(23, fixed("Deposit slip 30 Main St.", 27))
                          .at(50, "CR  ").at(57, " 1234567.89").s);
  EXPECT_EQ(lines[3], at(1, "   2").at(7, "11/01/26").at(17, "R101 ").at(23, fixed("Paid", 27)).at(50, "CD  ")
                          .at(69, " 999,999.99").s);
  EXPECT_EQ(lines[4], at(1, "   3").at(7, "11/02/26").at(17, "R102 ").at(23, fixed("Paid", 27)).at(50, "CD  ")
                          .at(69, " 1000000.00").s);
}

// The key holds the record number: 12345 sorts after 2 and shows as 2345.
TEST_F(Ledger, RecordNumbersPastFourDigitsKeepTheirLastFour) {
  std::vector<TransactionSpec> ts(12345, txn("*", 0));
  ts[1] = txn("1010", 5, "LATE", "Second record");
  ts[12344] = txn("1010", -5, "LAST", "Last record");
  b.account(account("1010", "Cash")).transactions(ts);
  const std::vector<std::string> lines = body(run("S"));
  EXPECT_TRUE(lines[2].starts_with("   2  11/30/26  LATE ")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("2345  11/30/26  LAST ")) << lines[3];
}

// An account is made ready for three lines even when it then has nothing to
// print, so 1020 turns the page once 1010 leaves the count at 53. The totals'
// reverse-fed rule needs a count above 7: not right after a screen heading
// (7), still right after a printer heading (8).
TEST_F(Ledger, AnAccountWithNothingToPrintStillTurnsThePage) {
  struct Case {
    std::string mode;
    int transactions;  // the count after 1010 is the heading's + that many + 4
    bool turns;
    bool totals_rule;
  };
  const Case cases[] = {
      {"S", 41, false, true},  // 52 + 3 does not exceed 55
      {"S", 42, true, false},
      {"P", 41, true, true},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder cb(f.client());
    cb.profile({.name = "X"}).account(account("1010", "Cash")).account(account("1020", "Savings"));
    for (int k = 0; k < c.transactions; ++k) cb.transaction(txn("1010", 1));
    cb.post_transactions().write();
    const std::string report = run_ledger(f, c.mode);
    const std::string label = c.mode + " " + std::to_string(c.transactions);
    EXPECT_EQ(report.find("1020 - "), std::string::npos) << label;
    const std::vector<std::string> lines = lines_of(report);
    const auto ending = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(kEnding); });
    ASSERT_NE(ending, lines.end()) << label;
    std::size_t t = static_cast<std::size_t>(ending - lines.begin()) + 2;  // after 1010's empty line
    ASSERT_LT(t, lines.size()) << label;
    EXPECT_EQ(lines[t].starts_with("\f"), c.turns) << label << ": " << lines[t];
    if (c.turns) t += c.mode == "S" ? kScreenHeadingLines : kScreenHeadingLines + 1;
    ASSERT_LT(t + 2, lines.size()) << label;
    EXPECT_EQ(lines[t].starts_with("\x1bj\x12"), c.totals_rule) << label << ": " << lines[t];
    if (c.totals_rule) ++t;
    EXPECT_EQ(lines[t], "") << label;
    EXPECT_TRUE(lines[t + 1].starts_with(at(21, kTotalsCaption).s)) << label << ": " << lines[t + 1];
  }
}

// The page number ends in column 79 however many digits it has.
TEST_F(Ledger, PageNumberColumnMovesLeftForEachDigit) {
  b.account(account("1010", "Cash"));
  for (int k = 0; k < 500; ++k) b.transaction(txn("1010", 1));
  b.post_transactions();
  int page = 0;
  for (const std::string& l : lines_of(run("S"))) {
    if (l.find("Page ") == std::string::npos) continue;
    ++page;
    EXPECT_EQ(l, std::string(33, ' ') + "\x1bj$TEST CLIENT" + std::string(page < 10 ? 26 : 25, ' ') + "Page " +
                     std::to_string(page));
  }
  EXPECT_EQ(page, 11);
}

// ---------------------------------------------------------------- totals

TEST_F(Ledger, TotalsMasksAndTheOutOfBalanceLine) {
  struct Case {
    std::vector<double> amounts;
    std::string totals;
    std::string out_of_balance;  // empty: no such line
  };
  const Case cases[] = {
      {{100, -60}, totals_line("     100.00 ", "      60.00 "), at(25, "OUT OF BALANCE BY          40.00")},
      {{0.5, -0.51}, totals_line("       0.50 ", "       0.51 "), at(25, "OUT OF BALANCE BY          -0.01")},
      {{12'345.67, -12'345.67}, totals_line("  12,345.67 ", "  12,345.67 "), ""},
      {{999'999.99, -999'999.99}, totals_line(" 999,999.99 ", " 999,999.99 "), ""},
      {{1'000'000, -1'000'000}, totals_line(" 1000000.00 ", " 1000000.00 "), ""},
      // Only the credit total is past the grouped range: both go wide.
      {{5, -1'000'000}, totals_line("       5.00 ", " 1000000.00 "), at(25, "OUT OF BALANCE BY    -999,995.00")},
      // Equal totals far from zero differ by nothing, not by a rounding trace.
      {{12'345'678.91, -12'345'678.91}, totals_line("12345678.91 ", "12345678.91 "), ""},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder cb(f.client());
    cb.profile({.name = "X"}).account(account("1010", "Cash")).account(account("2010", "Bank"));
    for (double a : c.amounts) cb.transaction(txn(a >= 0 ? "1010" : "2010", a));
    cb.post_transactions().write();
    const std::vector<std::string> lines = lines_of(run_ledger(f, "S"));
    const std::size_t t = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), c.totals) - lines.begin());
    ASSERT_LT(t, lines.size()) << c.totals;
    EXPECT_EQ(lines[t + 1], kDoubleRule);
    EXPECT_EQ(t + 2 < lines.size() ? lines[t + 2] : "", c.out_of_balance) << c.totals;
    EXPECT_EQ(lines.size(), t + (c.out_of_balance.empty() ? 2 : 3)) << c.totals;
  }
}

// ---------------------------------------------------------------- accounts that are not listed

// Transactions of accounts that are not listed sit between listed ones in the
// sort order: each is left out alone, the later ones are still listed, and
// the totals show what is missing.
TEST_F(Ledger, TransactionsOfUnlistedAccountsAreLeftOutAlone) {
  AccountSpec deleted = account("2500", "***DELETED***");
  AccountSpec memo_kind = account("2600", "Caption only");
  memo_kind.kind = "X";
  b.profile().ytdopt = "A";
  b.account(account("1000", "Cash"))
      .account(deleted)
      .account(memo_kind)
      .account(account("3000", "Capital"))
      .index_entry("2700", 0)
      .index_entry("2800", 99)
      .transaction(txn("1000", 10, "A"))    // 1
      .transaction(txn("2000", -10, "B"))   // 2: in no index entry
      .transaction(txn("3000", -30, "C"))   // 3
      .transaction(txn("2500", 7, "D"))     // 4: deleted
      .transaction(txn("1000", 20, "E"))    // 5
      .transaction(txn("2600", -7, "F"))    // 6: not a posting account
      .transaction(txn("2700", 1, "G"))     // 7: index entry without a chart record
      .transaction(txn("2800", 2, "H"))     // 8: chart record past the end
      .transaction(txn("3000", -5, "I"))    // 9
      .post_transactions();
  const std::vector<std::string> lines = body(run("S"));
  std::vector<std::string> listed;
  for (const std::string& l : lines)
    if (l.size() > 4 && l[4] == ' ' && mid(l, 6, 2) == "11") listed.push_back(l.substr(0, 4) + l[16]);
  EXPECT_EQ(listed, (std::vector<std::string>{"   1A", "   5E", "   3C", "   9I"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), totals_line("      30.00 ", "      35.00 ")), lines.end());
  EXPECT_EQ(lines.back(), at(25, "OUT OF BALANCE BY          -5.00").s);

  // The year-to-date detail holds what was listed, in listing order.
  const std::string period = read_file(dir.file("GLTRAN"));
  const std::string ytd = read_file(dir.file("YTD11.fil"));
  const auto record = [&](int n) { return period.substr(static_cast<std::size_t>(n - 1) * 54, 54); };
  EXPECT_EQ(ytd, record(1) + record(5) + record(3) + record(9));
}

// Accounts are listed in index order, each with its own transactions, even
// when the index is not in account order; a second entry of an account
// finds its transactions already listed.
TEST_F(Ledger, IndexOrderIsTheListingOrder) {
  b.account(account("1000", "Cash"))
      .account(account("3000", "Capital", -40))
      .index_order({"3000", "1000", "3000"})
      .transaction(txn("1000", 10, "A"))
      .transaction(txn("3000", -10, "B"))
      .post_transactions();
  const std::vector<std::string> lines = body(run("S"));
  std::vector<std::string> names;
  for (const std::string& l : lines)
    if (l.starts_with("1000 - ") || l.starts_with("3000 - ") || (l.size() > 16 && mid(l, 6, 2) == "11"))
      names.push_back(l.substr(0, 6));
  EXPECT_EQ(names, (std::vector<std::string>{"3000 -", "   2  ", "1000 -", "   1  ", "3000 -"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), totals_line("      10.00 ", "      10.00 ")), lines.end());
}

// ---------------------------------------------------------------- output modes, control record

TEST_F(Ledger, OutputModesChooseTheFileAndTheDelivery) {
  struct Case {
    std::string mode;
    std::string file;  // where the report lands; empty: nowhere
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"S", "report.txt", {"run notepad %/report.txt"}},
      {"P", "report.txt", {"printer %/report.txt", "print %/report.txt,LPT1,drv,/NP /80"}},
      {"FJP", "report.txt", {"printer %/report.txt", "print %/report.txt,LPT1,drv,/NP /80"}},
      {"PX", "QLFS.DSK", {}},
      {"X", "report.txt", {}},
      {"LPT1", "", {}},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    f.platform.printer_choice = "x*LPT1:*drv*N";
    ClientBuilder(f.client())
        .profile({.name = "X", .ytdopt = "A"})
        .account(account("1010", "Cash"))
        .transaction(txn("1010", 0))
        .raw_file("QLFS.DSK", "EARLIER\r\n")
        .write();
    run_ledger(f, c.mode);

    std::vector<std::string> want_events;
    for (std::string e : c.events) want_events.push_back(e.replace(e.find('%'), 2, f.client() + "\\"));
    EXPECT_EQ(f.platform.events, want_events) << c.mode;
    const std::string qlfs = read_file(f.dir.file("QLFS.DSK"));
    if (c.file == "QLFS.DSK") {
      EXPECT_TRUE(qlfs.starts_with("EARLIER\r\n\x1bkB")) << c.mode;
      EXPECT_FALSE(file_exists(f.dir.file("report.txt"))) << c.mode;
    } else {
      EXPECT_EQ(qlfs, "EARLIER\r\n") << c.mode;
      EXPECT_EQ(file_exists(f.dir.file("report.txt")), !c.file.empty()) << c.mode;
      if (!c.file.empty()) {
        EXPECT_NE(read_file(f.dir.file("report.txt")).find("1010 - Cash"), std::string::npos) << c.mode;
      }
    }
    // Lost lines or not, the run saves the detail and marks the control record.
    EXPECT_EQ(read_file(f.dir.file("YTD11.fil")).size(), 54u) << c.mode;
    EXPECT_TRUE(ControlRecord(read_file(f.dir.file("GLTRAN.CTL"))).is_printed(kPrintedLedger)) << c.mode;
  }
}

TEST_F(Ledger, AppendedRunsFollowOneAnother) {
  b.account(account("1010", "Cash", 5)).write();
  std::string id = client(), mode = "PX";
  int16_t option = 0;
  PRINTLEDGER(ctx, id, mode, option);
  const std::string once = read_file(dir.file("QLFS.DSK"));
  PRINTLEDGER(ctx, id, mode, option);
  EXPECT_EQ(read_file(dir.file("QLFS.DSK")), once + once);
}

// A host that opened its own report file before a "PX" or "FJP" call: the
// report goes where its mode says; the caller's file is closed as it stood.
TEST_F(Ledger, OwnReportFileWinsOverTheCallersInPxAndFjp) {
  for (const std::string m : {"PX", "FJP"}) {
    testing::LibraryFixture f;
    ClientBuilder(f.client()).profile({.name = "X"}).account(account("1010", "Cash", 5)).write();
    f.ctx.state().PRTDEST = "P";
    f.ctx.files().open_output(15, f.client() + "\\caller.txt");
    f.ctx.files().write(15, "CALLER\r\n");
    std::string id = f.client(), mode = m;
    int16_t option = 0;
    PRINTLEDGER(f.ctx, id, mode, option);
    EXPECT_EQ(read_file(f.dir.file("caller.txt")), "CALLER\r\n") << m;
    const std::string own = read_file(f.dir.file(m == "PX" ? "QLFS.DSK" : "report.txt"));
    EXPECT_TRUE(own.starts_with("\x1bkB\x1b\"y\r\n")) << m;
    EXPECT_NE(own.find("1010 - Cash"), std::string::npos) << m;
  }
}

TEST_F(Ledger, MarksPositionFourAndKeepsEveryOtherControlByte) {
  ControlRecord before;
  before.set_TRANCOUNT(1);
  before.set_JRNLTOTAL(12.5);
  std::string bytes = before.bytes();
  bytes.replace(10, 25, "abc\0efgh"s + std::string(17, '\0'));
  bytes.replace(35, 4, "\x01\x02\x03\xff");
  b.account(account("1010", "Cash")).transaction(txn("1010", 0)).raw_file("GLTRAN.CTL", bytes);
  run("S");
  std::string want = bytes;
  want[13] = 'P';
  EXPECT_EQ(control(), want);
  EXPECT_EQ(ctx.state().CTLVAL4, "\x01\x02\x03\xff");
}

TEST_F(Ledger, MissingControlFileIsCreatedMarked) {
  b.account(account("1010", "Cash", 5)).without("GLTRAN.CTL");
  run("S");
  std::string want(39, '\0');
  want[13] = 'P';
  EXPECT_EQ(control(), want);
}

// A count past the end of the period file reads zero records, whose account
// of NULs belongs to no listed account.
TEST_F(Ledger, ControlCountPastTheEndOfThePeriodFile) {
  b.account(account("1010", "Cash"))
      .transaction(txn("1010", 3))
      .control({.trancount = 4})
      .post_transactions();
  const std::vector<std::string> lines = body(run("S"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), totals_line("       3.00 ", "       0.00 ")), lines.end());
}

TEST(LedgerCli, CallsTheLedgerWithItsOption) {
  testing::TempDir dir;
  write_demo_client(dir.path());
  const auto r = testing::run_program({"ledgerly", "call", "PRINTLEDGER", dir.path(), "X", "3 copies", "--open-report",
                                       "--state", "PRTDEST=S", "--state", "RULE1=-"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string report = read_file(dir.file("report.txt"));
  EXPECT_TRUE(report.starts_with("11/30/26\r\n")) << report.substr(0, 40);
  EXPECT_NE(report.find("Total Current Month Postings         447,060.30  447,060.30 "), std::string::npos);
  EXPECT_EQ(read_file(dir.file("GLTRAN.CTL"))[13], 'P');
}

}  // namespace
}  // namespace qlrpt
