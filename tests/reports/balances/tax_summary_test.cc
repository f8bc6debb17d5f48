#include "reports/balances/tax_summary.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/host_text.h"
#include "testing/client_builder.h"
#include "tests/support/golden.h"
#include "tests/support/library_fixture.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using testing::lines_of;
using testing::read_file;

AccountSpec taxed(std::string number, std::string description, std::string tax_code, double balfwd1,
                  double curpost1 = 0) {
  AccountSpec a{.number = std::move(number), .description = std::move(description), .tax_code = std::move(tax_code)};
  a.balfwd[0] = balfwd1;
  a.curpost[0] = curpost1;
  return a;
}

class TaxSummary : public ::testing::Test, public testing::LibraryFixture {
 protected:
  TaxSummary() : b(client()) {
    b.profile({.name = "TEST CLIENT", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
    platform.printer_choice = "x*LPT1:*drv*N";
  }

  // As a "TAXSUM" request calls it: the report file open, PRTDEST set from
  // the output mode; gives the bytes of ITAXSUM.DSK.
  std::string run(std::string prtdest, std::string date = "113026") {
    ctx.state().RPTTYPE = "TAXSUM";
    ctx.state().PRTDEST = std::move(prtdest);
    ctx.files().open_output(15, client() + "\\report.txt");
    std::string id = client();
    QLTAX1(ctx, id, date);
    return read_file(dir.file("ITAXSUM.DSK"));
  }

  std::string tax_path() const { return client() + "\\ITAXSUM.DSK"; }

  ClientBuilder b;
};

TEST_F(TaxSummary, DemoClientOnScreen) {
  write_demo_client(client());
  EXPECT_GOLDEN("tax_summary/demo_screen.txt", run("S"));
  EXPECT_EQ(platform.events, std::vector<std::string>{"run notepad " + tax_path()});
  EXPECT_EQ(read_file(dir.file("report.txt")), "");
  EXPECT_EQ(ctx.state().RULE1, "\xc4");
}

TEST_F(TaxSummary, DemoClientPrinted) {
  write_demo_client(client());
  EXPECT_GOLDEN("tax_summary/demo_printed.txt", run("P", "11/30/26"));
  EXPECT_EQ(platform.events, (std::vector<std::string>{"printer " + tax_path(), "print " + tax_path() + ",LPT1,drv,/NP /80"}));
}

// Whole reports of small fixtures, one per edge case.
TEST_F(TaxSummary, SmallFixturesMatchTheirGoldens) {
  struct Case {
    std::string golden;
    std::string prtdest;
    std::function<void(ClientBuilder&)> fixture;
  };
  const Case cases[] = {
      // Lines 001 and 002, 10 and 20 of a form are one group; A01 and B01
      // each start one, and so does the next form. A form whose total is
      // zero has no total block. Forms that begin with a letter or 0 are
      // schedules. Income accounts, from FIRSTINC itself, change sign; the
      // sort is by form, line and account number, not by index order. A
      // deleted account, a form of four blanks and 0, a code of blanks and
      // an index entry without a chart record are left out, and NULs in a
      // code print as blanks.
      {"groups_screen", "S",
       [](ClientBuilder& c) {
         c.account(taxed("4020", "Sales - second line", "1120 002", -50))
             .account(taxed("4010", "Sales - first line", "1120 001", -100))
             .account(taxed("400", "Sales at first income", "1120 001", -10))
             .account(taxed("6010", "Wages", "1120 A01", 40))
             .account(taxed("6020", "Payroll taxes", "1120 B01", 5))
             .account(taxed("6030", "Refund of payroll taxes", "1120 B01", -5))
             .account(taxed("1010", "Cash", "0101  10", 70))
             .account(taxed("1020", "Bank", "0101  20", 30))
             .account(taxed("1100", "Receivables", std::string("L\0\0\0\0A01", 8), 25))
             .account(taxed("1200", "Not a form", "    0  1", 99))
             .account(taxed("1300", "No code", "", 99))
             .account(taxed("6040", "***DELETED***", "1120 001", 99))
             .index_entry("9999", 0);
       }},
      // In the first fiscal period an income account shows its postings
      // only; balance sheet accounts keep their balance brought forward.
      // Printed, with the box rules and a closing form feed.
      {"first_period_printed", "P",
       [](ClientBuilder& c) {
         c.profile().curdate = "013126";
         c.account(taxed("1010", "Cash", "L    A01", 100, 20))
             .account(taxed("4010", "Sales", "1120   1", -900, -300))
             .account(taxed("5010", "Purchases", "1120   2", 600, 120));
       }},
  };
  for (const Case& c : cases) {
    ClientBuilder cb(client());
    cb.profile(b.profile());
    c.fixture(cb);
    cb.write();
    ctx.state() = RunState{};
    EXPECT_GOLDEN("tax_summary/" + c.golden + ".txt", run(c.prtdest));
  }
}

// The old program's three-digit record field and 5,000-key table are gone:
// every selected account is listed, in form, line, account order.
TEST_F(TaxSummary, ListsEveryAccountWhateverTheChartsSize) {
  constexpr int kAccounts = 5200;
  for (int k = 0; k < kAccounts; ++k) {
    const std::string number = std::to_string(100000 + (k * 7919) % kAccounts);
    b.account(taxed(number, "Account " + number, k % 2 ? "1120  10" : "L    A01", 1));
  }
  b.write();
  const std::vector<std::string> lines = lines_of(run("S"));
  std::vector<std::string> accounts;
  for (const std::string& l : lines)
    if (l.starts_with("FORM ") || l.starts_with("SCHEDULE ")) accounts.push_back(l.substr(0, 10) + l.substr(27, 15));
  ASSERT_EQ(accounts.size(), static_cast<std::size_t>(kAccounts));
  EXPECT_TRUE(std::is_sorted(accounts.begin(), accounts.end()));
  EXPECT_TRUE(accounts.front().starts_with("FORM 1120"));
  EXPECT_TRUE(accounts.back().starts_with("SCHEDULE L"));
}

TEST_F(TaxSummary, MessagesEndTheRunWithoutDelivery) {
  struct Case {
    std::string name;
    std::string prtdest;
    std::function<void(ClientBuilder&)> fixture;
    std::vector<std::string> events;
  };
  const std::string none =
      "message [No Records TO PRINT] YOU MUST SPECIFY TAX LINE \r\nAND TAX FORM IN COA MAINTENANCE\r\n"
      "See Demo Client for an example.";
  const Case cases[] = {
      {"no tax codes", "P", [](ClientBuilder& c) { c.account(taxed("1010", "Cash", "", 1)); }, {none}},
      {"only deleted accounts", "S",
       [](ClientBuilder& c) { c.account(taxed("1010", "***DELETED***", "1120   1", 1)); }, {none}},
      // No output file for a destination other than the screen or printer.
      {"no output file", "", [](ClientBuilder& c) { c.account(taxed("1010", "Cash", "1120   1", 1)); },
       {"beep", "message [Error  52 encountered.] Error  52 -- Click OK to exit "}},
  };
  for (const Case& c : cases) {
    ClientBuilder cb(client());
    cb.profile(b.profile());
    c.fixture(cb);
    cb.write();
    platform.events.clear();
    run(c.prtdest);
    EXPECT_EQ(platform.events, c.events) << c.name;
    for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(ctx.files().is_open(n)) << c.name;
  }
}

TEST_F(TaxSummary, MissingClientDirectoryNamesTheFile) {
  ctx.state().PRTDEST = "S";
  std::string id = client() + "/gone";
  std::string date = "113026";
  QLTAX1(ctx, id, date);
  EXPECT_EQ(platform.events, (std::vector<std::string>{
                                 "beep", "message [Error  53 encountered.] File " + id + "\\CLIENT. not found -- Click OK to exit "}));
}

TEST_F(TaxSummary, EmptyClientDoesNothing) {
  std::string id;
  std::string date = "113026";
  ctx.files().open_output(15, client() + "\\report.txt");
  QLTAX1(ctx, id, date);
  EXPECT_TRUE(platform.events.empty());
  EXPECT_TRUE(ctx.files().is_open(15));
}

}  // namespace
}  // namespace qlrpt
