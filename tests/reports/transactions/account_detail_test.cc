#include "reports/transactions/account_detail.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/host_text.h"
#include "core/dialog_model.h"
#include "entry/dialog_script.h"
#include "entry/report_request.h"
#include "testing/client_builder.h"
#include "tests/support/golden.h"
#include "tests/support/library_fixture.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using Events = std::vector<std::string>;
using testing::file_exists;
using testing::lines_of;
using testing::read_file;

AccountSpec account(std::string number, std::string description, double balfwd1 = 0) {
  AccountSpec a{.number = std::move(number), .description = std::move(description)};
  a.balfwd[0] = balfwd1;
  return a;
}

TransactionSpec txn(std::string account, double amount, std::string ref = "R1", std::string expl = "Entry",
                    std::string jcode = "GJ", std::string date = "113026") {
  return {.jcode = std::move(jcode), .date = std::move(date), .ref = std::move(ref), .expl = std::move(expl),
          .account = std::move(account), .amount = amount};
}

class AccountDetail : public ::testing::Test, public testing::LibraryFixture {
 protected:
  AccountDetail() : b(client()) {
    b.profile({.name = "TEST CLIENT", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
    platform.printer_choice = "x*LPT1:*drv*N";
  }

  // QLDET as the "DET" request calls it, with report.txt already opened by
  // the request; gives what the account argument came back as.
  std::string run(std::string typed) {
    ctx.state().RPTTYPE = "DET";
    ctx.files().open_output(15, client() + "\\report.txt");
    std::string id = client();
    QLDET(ctx, id, typed);
    EXPECT_EQ(id, client());
    for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(ctx.files().is_open(n)) << "file " << n;
    return typed;
  }

  std::string report() const { return read_file(dir.file("report.txt")); }
  std::string report_path() const { return client() + "\\report.txt"; }
  Events printed() const { return {"printer " + report_path(), "print " + report_path() + ",LPT1,drv,/NP"}; }

  ClientBuilder b;
};

TEST_F(AccountDetail, DemoClientCashAccount) {
  write_demo_client(client());
  EXPECT_EQ(run("1010"), "");
  EXPECT_GOLDEN("account_detail/demo_1010.txt", report());
  EXPECT_EQ(platform.events, printed());
  EXPECT_EQ(ctx.state().PRTDEST, "P");
}

// Whole reports of small fixtures, one per edge case, each typed as given.
TEST_F(AccountDetail, SmallFixturesMatchTheirGoldens) {
  struct Case {
    std::string name;  // account_detail/<name>.txt
    std::string typed;
    std::function<void(ClientBuilder&)> fixture;
  };
  const Case cases[] = {
      // Typed in lower case and too long: looked up as CASH01. A credit
      // beginning balance; the transactions bring the ending balance to
      // exactly zero, shown as a debit. Explanations cut at their last
      // carriage return or line feed; a damaged amount counts as zero.
      {"credit_to_zero", "cash01x",
       [](ClientBuilder& c) {
         c.account(account("1010", "Cash", 10))
             .account(account("CASH01", "Petty cash float", -100.10))
             .transaction(txn("CASH01", 60.05, "D1", "Top up\rsecond part", "CD", "110226"))
             .transaction(txn("1010", -60.05, "D1", "Top up", "CD", "110226"))
             .transaction(txn("CASH01", 40.05, "D2", "Two\rreturns\rhere", "CD", "111526"))
             .transaction(txn("CASH01", 1e300, "D3", "Damaged\nline feed", "CR", "112026"));
       }},
      // Without a client file: CURDATE 013199, FIRSTINC 400 and the year end
      // 123199 give fiscal period 1, so account 400 begins at zero.
      {"first_fiscal_period", "400",
       [](ClientBuilder& c) {
         c.without("CLIENT")
             .account(account("400", "Sales", -900))
             .transaction(txn("400", -12.5, "S1", "Cash sale", "CR", "011599"));
       }},
      // A carriage return and a line feed in one explanation: it is cut at
      // whichever of them comes last, the other kept as it stands.
      {"mixed_line_ends", "1010",
       [](ClientBuilder& c) {
         c.account(account("1010", "Cash", 10))
             .transaction(txn("1010", 5, "M1", "Kept\nalso kept\rcut"))
             .transaction(txn("1010", 6, "M2", "Kept\ralso kept\ncut"));
       }},
      // 56 counted lines fill a page: the account line, the beginning
      // balance and 54 transactions; the 55th starts page 2, whose heading
      // leaves the count at 0, and the ending block follows on page 2.
      {"page_break", "1010",
       [](ClientBuilder& c) {
         c.account(account("1010", "Cash", 1000));
         for (int k = 1; k <= 57; ++k) c.transaction(txn("1010", k % 2 ? k : -k, "R" + std::to_string(k)));
       }},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder cb(f.client());
    cb.profile({.name = "TEST CLIENT", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
    c.fixture(cb);
    cb.write();
    f.platform.printer_choice = "x*LPT1:*drv*N";
    std::string id = f.client(), typed = c.typed;
    QLDET(f.ctx, id, typed);
    EXPECT_EQ(typed, "") << c.name;
    EXPECT_GOLDEN("account_detail/" + c.name + ".txt", read_file(f.dir.file("report.txt"))) << c.name;
    EXPECT_EQ(f.platform.events.size(), 2u) << c.name;
  }
}

// No transaction for the account: the message, a report file holding its
// first page heading, and nothing printed.
TEST_F(AccountDetail, NoTransactionsIsNotPrinted) {
  b.account(account("1010", "Cash", 5)).transaction(txn("2010", 5)).write();
  EXPECT_EQ(run("1010"), "");
  EXPECT_EQ(platform.events, Events{"message [Ledgerly] NO TRANSACTIONS FOUND FOR 1010  "});
  EXPECT_GOLDEN("account_detail/no_transactions.txt", report());
}

TEST_F(AccountDetail, AccountsThatAreNotThere) {
  b.account(account("1010", "Cash", 5)).index_entry("2000", 0).index_entry("3000", 99).write();
  testing::write_file(dir.file("report.txt"), "earlier");

  // Typed empty: nothing but the report file the request opened, closed.
  EXPECT_EQ(run(""), "");
  EXPECT_TRUE(platform.events.empty());
  EXPECT_EQ(report(), "");

  // Not in the index, or an entry with no chart record: "Invalid Account"
  // and no report.
  for (const std::string typed : {"9999", "2000"}) {
    platform.events.clear();
    EXPECT_EQ(run(typed), "") << typed;
    EXPECT_EQ(platform.events, Events{"message [Ledgerly] Invalid Account"}) << typed;
    EXPECT_EQ(report(), "") << typed;
  }

  // A chart record number past the index's count: "error", and the run goes
  // on with the zero record it reads.
  b.transaction(txn("3000", 7)).write();
  platform.events.clear();
  EXPECT_EQ(run("3000"), "");
  Events want{"message [Ledgerly] error"};
  for (const std::string& e : printed()) want.push_back(e);
  EXPECT_EQ(platform.events, want);
  EXPECT_NE(report().find("Ending Balance: "), std::string::npos);
  ASSERT_FALSE(ctx.outcome().findings.empty());
  const Finding& found = ctx.outcome().findings.back();
  EXPECT_EQ(found.reason, Finding::Reason::file_torn);
  EXPECT_TRUE(found.text.ends_with("/COA.NDX: the entry of account 3000 leads to chart record 99, past the index's 3 entries; "
                                   "the report went on with the record it read"))
      << found.text;

  // An empty client identifier ends the call before anything is read.
  std::string none, typed = "1010";
  QLDET(ctx, none, typed);
  EXPECT_EQ(typed, "1010");
}

// More than 5000 transactions of one account are all listed, over as many
// pages as they take, and the ending balance is their exact sum.
TEST_F(AccountDetail, ListsAnyNumberOfTransactions) {
  b.account(account("1010", "Cash"));
  for (int k = 0; k < 6000; ++k) b.transaction(txn("1010", 0.01));
  b.write();
  run("1010");
  const std::vector<std::string> lines = lines_of(report());
  int transactions = 0, pages = 0;
  for (const std::string& l : lines) {
    transactions += l.size() > 60 && mid(l, 16, 2) == "R1";
    pages += l.find("Page ") != std::string::npos;
  }
  EXPECT_EQ(transactions, 6000);
  EXPECT_EQ(pages, 1 + (2 + 6000 + 2) / 56);
  EXPECT_NE(report().find(testing::at_columns({{1, "Ending Balance: "}, {57, "      60.00"}})), std::string::npos);
}

// The fiscal period of the account detail's own rule, by periods per year,
// year end and current date.
TEST_F(AccountDetail, FiscalPeriodOfItsOwnRule) {
  struct Case {
    uint8_t periods;
    int16_t fyend;
    std::string curdate;
    int16_t want;
  };
  const Case cases[] = {
      {12, 1231, "113026", 11}, {12, 1231, "123126", 12}, {12, 630, "073126", 1},   {12, 630, "063026", 12},
      {14, 630, "013126", 7},   {13, 1231, "121226", 13}, {13, 1231, "121126", 12}, {13, 1231, "113026", 11},
      {13, 1231, "013126", 1},  {12, 0, "113026", 11},    {12, 1231, "003126", 1},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder cb(f.client());
    cb.profile({.curdate = c.curdate, .fyend = c.fyend, .periods_code = c.periods});
    cb.write();
    std::string id = f.client(), typed = "1010";
    QLDET(f.ctx, id, typed);
    EXPECT_EQ(f.ctx.state().FISCALPER, c.want) << int(c.periods) << " " << c.fyend << " " << c.curdate;
  }
}

// The "DET" chain through REPORTPROC: two accounts, then Cancel. The report
// runs twice, the dialog is shown three times, the caller gets "X", and
// report.txt keeps the second account's report.
TEST_F(AccountDetail, ChainOfTwoAccountsThenCancel) {
  b.account(account("1010", "Cash", 5))
      .account(account("2010", "Payables", -5))
      .transaction(txn("1010", 7))
      .transaction(txn("2010", -7))
      .write();
  using K = DialogAction::Kind;
  platform.dialog_script = scripted_dialog({{K::kType, dialog_ids::kReportDate, "1010"}, {K::kOk},
                                            {K::kType, dialog_ids::kReportDate, "2010"}, {K::kOk}, {K::kCancel}});
  std::string id = client(), mode = "P", type = "DET";
  int16_t option = 0;
  REPORTPROC(ctx, id, mode, type, option);
  EXPECT_EQ(mode, "X");
  const Events print = printed();
  EXPECT_EQ(platform.events, (Events{"dialog", print[0], print[1], "dialog", print[0], print[1], "dialog"}));
  EXPECT_NE(report().find("Detail of Account: 2010"), std::string::npos);
  EXPECT_EQ(ctx.state().RPTDATE, "");
}

}  // namespace
}  // namespace qlrpt
