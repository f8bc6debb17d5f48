#include "reports/transactions/ytd_report.h"

#include <dirent.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/host_text.h"
#include "data/ytd_detail.h"
#include "entry/report_request.h"
#include "testing/client_builder.h"
#include "tests/support/golden.h"
#include "tests/support/library_fixture.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using Events = std::vector<std::string>;
using testing::at_columns;
using testing::file_exists;
using testing::lines_of;
using testing::read_file;

// An account with its balances brought forward by fiscal period of the
// current year (FISCALPER 11): bf[p] is the balance at the start of period p.
AccountSpec account(std::string number, std::string description, std::vector<std::pair<int, double>> bf = {}) {
  AccountSpec a{.number = std::move(number), .description = std::move(description)};
  for (const auto& [period, balance] : bf) a.balfwd[static_cast<std::size_t>(11 - period)] = balance;
  return a;
}

TransactionSpec txn(std::string account, double amount, std::string ref = "R1", std::string expl = "Entry",
                    std::string jcode = "GJ", std::string date = "113026") {
  return {.jcode = std::move(jcode), .date = std::move(date), .ref = std::move(ref), .expl = std::move(expl),
          .account = std::move(account), .amount = amount};
}

ClientProfileSpec profile() { return {.name = "TEST CLIENT", .curdate = "113026", .fyend = 1231, .firstinc = "400"}; }

struct YtdRun {
  std::string mode;  // as it came back
  std::string report;
};

// LEDYD as a "YTD" request calls it: report.txt opened by the request, the
// run state's options as given. Reads the file the mode writes.
YtdRun run_ytd(testing::LibraryFixture& f, std::string mode) {
  RunState& s = f.ctx.state();
  s.RPTTYPE = "YTD";
  f.ctx.files().open_output(15, f.client() + "\\report.txt");
  std::string id = f.client();
  LEDYD(f.ctx, id, mode);
  EXPECT_EQ(id, f.client());
  for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(f.ctx.files().is_open(n)) << "file " << n;
  const std::string file = f.dir.file(mode == "D" ? "QLYTD.DSK" : "report.txt");
  return {mode, file_exists(file) ? read_file(file) : std::string()};
}

TEST(YtdReport, DemoClientPrintedThroughTheRequest) {
  testing::LibraryFixture f;
  write_demo_client(f.client());
  f.platform.printer_choice = "x*LPT1:*drv*N";
  std::string id = f.client(), mode = "P", type = "YTD";
  int16_t option = 0;
  REPORTPROC(f.ctx, id, mode, type, option);
  EXPECT_EQ(mode, "P");
  EXPECT_GOLDEN("ytd_report/demo_printed.txt", read_file(f.dir.file("report.txt")));
  const std::string path = f.client() + "\\report.txt";
  EXPECT_EQ(f.platform.events, (Events{"dialog", "printer " + path, "print " + path + ",LPT1,drv,/NP /80"}));
  EXPECT_FALSE(file_exists(f.dir.file("YTD11.fil"))) << "the current period's file is the ledger's to write";
}

// Whole reports of small fixtures, one per edge case.
TEST(YtdReport, SmallFixturesMatchTheirGoldens) {
  struct Case {
    std::string name;  // ytd_report/<name>.txt
    std::string mode;
    std::function<void(ClientBuilder&, RunState&)> fixture;
  };
  const Case cases[] = {
      // Periods 2 and 5 only: the first file listed is period 2's. Cash has
      // lines in both and begins with its balance into period 2; Payables,
      // first seen in period 5's file, with its balance into period 5; Sales
      // (the first income account) in the first file keeps its brought
      // forward balance, Wages in a later file begins at zero. A zero amount
      // is a credit; control characters in explanations become blanks.
      {"two_periods_printed", "P",
       [](ClientBuilder& b, RunState& s) {
         s.RPTDATE = "11/30/26";
         b.account(account("1010", "Cash", {{2, 500}, {5, 650.5}}))
             .account(account("2010", "Payables", {{2, -100}, {5, -300}}))
             .account(account("400", "Sales", {{2, -75}}))
             .account(account("6010", "Wages"));
         b.ytd_detail(2, {txn("1010", 150.5, "C201", "Deposit\x01tab", "CR", "022826"),
                          txn("400", -150.5, "C201", "Deposit", "CR", "022826")});
         b.ytd_detail(5, {txn("1010", -80, "D501", "Wages May", "CD", "053126"),
                          txn("1010", 0, "D502", "Voided cheque", "CD", "053126"),
                          txn("2010", -20.25, "P501", "Invoice", "PJ", "051526"),
                          txn("6010", 80, "D501", "Wages May", "CD", "053126")});
       }},
      // One account to disk: the heading names it; records of the accounts
      // around it are passed over. The first income account, first seen in a
      // later file, begins at zero. An empty report date gives way to CURDATE.
      {"one_account_to_disk", "D",
       [](ClientBuilder& b, RunState& s) {
         s.RPTDATE.clear();
         s.YTDSCOPE = "1";
         s.YTDACCT = "400 ";
         b.account(account("1010", "Cash", {{1, 10}})).account(account("400", "Sales", {{1, -5}, {3, -40}}));
         b.account(account("5000", "Costs"));
         b.ytd_detail(1, {txn("1010", 10, "A1", "Opening", "GJ", "013126")});
         b.ytd_detail(3, {txn("1010", 7, "S1", "Sale", "CR", "033126"), txn("400", -7, "S1", "Sale", "CR", "033126"),
                          txn("5000", 3, "S1", "Cost", "GJ", "033126")});
         b.ytd_detail(4, {txn("400", -9.99, "S2", "Sale", "CR", "043026")});
       }},
      // Screen pages of 16 lines: the heading (7 with a second name line)
      // then 9 lines. A break after a transaction goes on with the account's
      // continuation line; Bank's account line passes 16 and its beginning
      // balance follows the new heading without one. No form feeds.
      {"screen_pages", "S",
       [](ClientBuilder& b, RunState& s) {
         s.RPTDATE = "113026";
         s.CLIENTNAME2 = "Main Street";
         b.account(account("1010", "Cash", {{1, 1000}})).account(account("1020", "Bank", {{1, -1}}));
         std::vector<TransactionSpec> ts;
         for (int k = 1; k <= 10; ++k) ts.push_back(txn("1010", k, "R" + std::to_string(k), "Line", "GJ", "013126"));
         ts.push_back(txn("1020", 1, "B1", "Bank", "GJ", "013126"));
         b.ytd_detail(1, ts);
       }},
      // Records of accounts the report never visits leave the rest of their
      // file listed: a deleted account, a heading, an account missing from
      // the index, and a Cash record behind Payables' (out of order). An
      // account whose balances and lines all come to zero has no ending block.
      {"left_out_records", "C",
       [](ClientBuilder& b, RunState& s) {
         s.RPTDATE = "113026";
         b.account(account("1010", "Cash", {{1, 20}}))
             .heading("1500", "FIXED ASSETS")
             .account(account("1600", "***DELETED***"))
             .account(account("2010", "Payables"))
             .account(account("3010", "Clearing"));
         b.ytd_detail(1, {txn("1010", 5, "A1"), txn("1500", 1, "H1"), txn("1600", 2, "X1"), txn("1700", 3, "N1"),
                          txn("2010", -5, "A1"), txn("1010", 4, "O1", "Out of order"), txn("3010", 8, "Z1"),
                          txn("3010", -8, "Z2")});
       }},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    f.platform.printer_choice = "x*LPT1:*drv*N";
    ClientBuilder b(f.client());
    b.profile(profile());
    f.ctx.state().YTDSCOPE = "A";
    c.fixture(b, f.ctx.state());
    b.write();
    const YtdRun r = run_ytd(f, c.mode);
    EXPECT_GOLDEN("ytd_report/" + c.name + ".txt", r.report) << c.name;
  }
}

// Each mode's file, page length, answer and delivery.
TEST(YtdReport, OutputModes) {
  struct Case {
    std::string mode;
    std::string back;
    std::string file;  // the file written, empty: none
    bool printed;
  };
  const Case cases[] = {
      {"P", "P", "report.txt", true}, {"", "P", "report.txt", true},  {"S", "C", "report.txt", false},
      {"C", "C", "report.txt", false}, {"D", "D", "QLYTD.DSK", false}, {"X", "X", "", false},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    f.platform.printer_choice = "x*LPT1:*drv*N";
    ClientBuilder b(f.client());
    b.profile(profile()).account(account("1010", "Cash")).ytd_detail(1, {txn("1010", 1)});
    b.write();
    std::string id = f.client(), mode = c.mode;
    LEDYD(f.ctx, id, mode);
    EXPECT_EQ(mode, c.back) << c.mode;
    for (const char* name : {"report.txt", "QLYTD.DSK"})
      EXPECT_EQ(file_exists(f.dir.file(name)), c.file == name) << c.mode << " " << name;
    EXPECT_EQ(f.platform.events.size(), c.printed ? 2u : 0u) << c.mode;
    if (c.file.empty()) continue;
    const std::string report = read_file(f.dir.file(c.file));
    EXPECT_EQ(report.find("\x1bkB") != std::string::npos, c.printed) << c.mode << ": printer codes";
    EXPECT_EQ(report.ends_with("\f\r\n"), c.back != "C") << c.mode << ": closing form feed";
  }
}

TEST(YtdReport, MessagesThatEndTheRun) {
  // No client identifier.
  {
    testing::LibraryFixture f;
    std::string id, mode = "P";
    LEDYD(f.ctx, id, mode);
    EXPECT_EQ(f.platform.events, Events{"message [Ledgerly] Invalid Client ID "});
  }
  // No period file of the year with anything in it: an empty one, and later
  // periods than the current one, do not count. Nothing is created.
  {
    testing::LibraryFixture f;
    ClientBuilder b(f.client());
    b.profile(profile()).account(account("1010", "Cash"));
    b.ytd_detail(3, {}).ytd_detail(12, {txn("1010", 1)});
    b.write();
    const YtdRun r = run_ytd(f, "S");
    EXPECT_EQ(r.mode, "S");
    EXPECT_EQ(f.platform.events, (Events{"message [Ledgerly] No YTD Detail Files Found", "sleep 200"}));
    EXPECT_EQ(r.report, "") << "the request's report file is closed unwritten";
    for (int p = 1; p <= 13; ++p)
      EXPECT_EQ(file_exists(f.dir.file(ytd_detail_file_name(p))), p == 3 || p == 12) << p;
  }
  // A client directory that is not there: the client file cannot be read.
  {
    testing::LibraryFixture f;
    std::string id = f.dir.file("missing"), mode = "P";
    LEDYD(f.ctx, id, mode);
    EXPECT_EQ(f.platform.events, Events{"message [Ledgerly] Error  53 encountered."});
  }
}

// Totals are the true sums: 700 lines of 0.49 pass what 16 bits of
// hundredths would hold.
TEST(YtdReport, TotalsOfManyHundredths) {
  testing::LibraryFixture f;
  ClientBuilder b(f.client());
  b.profile(profile()).account(account("1010", "Cash", {{1, 1000}}));
  b.ytd_detail(1, std::vector<TransactionSpec>(700, txn("1010", 0.49)));
  b.write();
  const std::string report = run_ytd(f, "P").report;
  EXPECT_NE(report.find(at_columns({{1, "  YTD Detail Transaction Total "}, {56, "      343.00"}})), std::string::npos);
  EXPECT_NE(report.find(at_columns({{1, "    Ending balance: "}, {56, "    1,343.00"}})), std::string::npos);
}

// The report's own fiscal period, by periods per year, year end and
// current date; a 13-period year's last period reads YTD13.fil.
TEST(YtdReport, FiscalPeriodOfItsOwnRule) {
  struct Case {
    uint8_t periods;
    int16_t fyend;
    std::string curdate;
    int16_t want;
  };
  const Case cases[] = {
      {12, 1231, "113026", 11}, {12, 1231, "013126", 1}, {12, 630, "073126", 1}, {12, 630, "063026", 12},
      {13, 1231, "123126", 13}, {13, 1231, "121526", 13}, {13, 1231, "121426", 12}, {13, 1231, "113026", 12},
      {13, 630, "071526", 1},
  };
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    ClientBuilder b(f.client());
    b.profile({.curdate = c.curdate, .fyend = c.fyend, .periods_code = c.periods});
    b.account(account("1010", "Cash")).ytd_detail(13, {txn("1010", 1.25, "P13", "Thirteenth", "GJ", "123126")});
    b.write();
    const YtdRun r = run_ytd(f, "C");
    EXPECT_EQ(f.ctx.state().FISCALPER, c.want) << int(c.periods) << " " << c.fyend << " " << c.curdate;
    EXPECT_EQ(r.report.find("13-P13") != std::string::npos, c.want == 13) << c.curdate;
  }
}

// A client named relative to the file table's directory: the period files
// are looked for there, beside the chart they go with.
TEST(YtdReport, PeriodFilesOfAClientNamedRelatively) {
  testing::LibraryFixture f;
  f.ctx.files().set_directory(f.client());
  ClientBuilder b(f.dir.file("C"));
  b.profile(profile()).account(account("1010", "Cash")).ytd_detail(1, {txn("1010", 1.5, "R1", "Relative")});
  b.write();
  std::string id = "C", mode = "D";
  LEDYD(f.ctx, id, mode);
  EXPECT_TRUE(f.platform.events.empty()) << f.platform.events.front();
  EXPECT_NE(read_file(f.dir.file("C/QLYTD.DSK")).find("01-R1    GJ    Relative"), std::string::npos);
}

// Paths of this process's open files whose name holds part.
std::vector<std::string> open_files_named(std::string_view part) {
  std::vector<std::string> found;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string_view(target, static_cast<std::size_t>(n)).find(part) != std::string_view::npos)
      found.emplace_back(target, static_cast<std::size_t>(n));
  }
  ::closedir(d);
  return found;
}

// The printer is asked for once every file of the run is closed, the
// period files too.
TEST(YtdReport, PeriodFilesClosedBeforeThePrinterIsAskedFor) {
  struct Watching : FakePlatform {
    std::vector<std::string> open_at_printer;
    std::string get_the_printer(std::string_view path) override {
      open_at_printer = open_files_named(".fil");
      return FakePlatform::get_the_printer(path);
    }
  };
  testing::TempDir dir;
  Watching platform;
  platform.printer_choice = "x*LPT1:*drv*N";
  RunContext ctx{platform};
  ClientBuilder b(dir.path());
  b.profile(profile()).account(account("1010", "Cash")).ytd_detail(1, {txn("1010", 1)}).ytd_detail(2, {txn("1010", 2)});
  b.write();
  std::string id = dir.path(), mode = "P";
  LEDYD(ctx, id, mode);
  ASSERT_EQ(platform.events.size(), 2u);
  EXPECT_EQ(platform.open_at_printer, std::vector<std::string>{});
}

}  // namespace
}  // namespace qlrpt
