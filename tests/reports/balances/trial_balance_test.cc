#include "reports/balances/trial_balance.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "data/chart_file.h"
#include "testing/client_builder.h"
#include "core/host_text.h"
#include "tests/support/golden.h"
#include "tests/support/library_fixture.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using namespace std::string_literals;
using testing::lines_of;
using testing::read_file;
using testing::right;
using testing::text_at;
using testing::with_fixed_client_id;

const std::string kScreenTail = "\x1b\x12\r\n\f\r\n";  // condensed-off line, form feed line
const std::string kPrinterTail = "\x1bP\r\n\f\r\n";

AccountSpec posting(std::string number, std::string description, double balfwd1, double curpost1 = 0) {
  AccountSpec a{.number = std::move(number), .description = std::move(description)};
  a.balfwd[0] = balfwd1;
  a.curpost[0] = curpost1;
  return a;
}

// The line that starts with acctno (after a page's form feed, if any); empty
// when there is none.
std::string line_of(const std::string& report, std::string_view acctno) {
  for (const std::string& l : lines_of(report))
    if (mid(l, l.starts_with('\f') ? 1 : 0).starts_with(acctno)) return l;
  return {};
}

// The page a line starting with acctno is on: form feeds before it, plus one.
int page_of(const std::string& report, std::string_view acctno) {
  const std::size_t pos = report.find("\n" + std::string(acctno));
  if (pos == std::string::npos) return 0;
  int page = 1;
  for (std::size_t k = 0; k < pos; ++k) page += report[k] == '\f';
  return page;
}

class TrialBalance : public ::testing::Test, public testing::LibraryFixture {
 protected:
  TrialBalance() : b(client()) {
    b.profile({.name = "TEST CLIENT", .name2 = "Main Street", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
    platform.printer_choice = "x*LPT1:*drv*N";
  }

  // The run state a trial balance request through REPORTPROC leaves, the
  // report file opened as it opens it, then the report; gives its bytes.
  std::string run(std::string mode) {
    RunState& s = ctx.state();
    if (s.BLANKLINES.empty()) s.BLANKLINES = "0";
    if (s.PRTZERO.empty()) s.PRTZERO = "Y";
    testing::prepare_as_reportproc(ctx, client(), "TB", mode);
    return report(mode);
  }

  // The report with the run state left as the test set it.
  std::string run_as_is(std::string mode) {
    ctx.files().open_output(15, report_path());
    return report(mode);
  }

  std::string report(std::string mode) {
    std::string id = client();
    TRIALBALANCE(ctx, id, mode);
    return read_file(dir.file("report.txt"));
  }

  std::string report_path() const { return client() + "\\report.txt"; }

  ClientBuilder b;
};

TEST_F(TrialBalance, DemoClientOnScreen) {
  write_demo_client(client());
  const std::string control = read_file(dir.file("GLTRAN.CTL"));
  EXPECT_GOLDEN("trial_balance/demo_screen.txt", with_fixed_client_id(run("S"), client()));
  EXPECT_EQ(platform.events, std::vector<std::string>{"run notepad " + report_path()});
  EXPECT_EQ(read_file(dir.file("GLTRAN.CTL")), control);
}

// Called directly after a request of another report, the printed trial
// balance is still titled as itself, not as the request's RPTTYPE says.
TEST_F(TrialBalance, ThePrintJobIsTitledWithThisReport) {
  write_demo_client(client());
  ctx.state().RPTTYPE = "JRNL";
  run_as_is("P");
  ASSERT_EQ(platform.print_jobs.size(), 1u);
  EXPECT_EQ(platform.print_jobs[0].title, "Trial Balance - HARBOUR HARDWARE SUPPLY CO.");
}

TEST_F(TrialBalance, DemoClientPrinted) {
  write_demo_client(client());
  EXPECT_GOLDEN("trial_balance/demo_printed.txt", with_fixed_client_id(run("P"), client()));
  EXPECT_EQ(ctx.state().RULE1, "\xc4");
  EXPECT_EQ(ctx.state().RULE2, "\xcd");
}

// Whole reports of small fixtures, one per edge case; each case runs in the
// modes listed, and every option set of a case gives the same golden bytes.
TEST_F(TrialBalance, SmallFixturesMatchTheirGoldens) {
  struct Options {
    std::string prtzero = "Y";
    std::string blanklines = "0";
    std::string rptdate{};
  };
  struct Case {
    std::string name;  // trial_balance/<name>_screen.txt and _printed.txt
    std::vector<std::string> modes;
    std::function<void(ClientBuilder&)> fixture;
    std::vector<Options> runs{{}};
  };
  const auto income_and_costs = [](double cash, double wages) {
    return [=](ClientBuilder& c) {
      c.account(posting("1010", "Cash", cash))
          .account(posting("3010", "Owner's capital", -1000))
          .account(posting("4010", "Sales", -400))
          .account(posting("5010", "Wages", wages));
    };
  };
  const Case cases[] = {
      // Both spellings of "N" drop the zero balances, a sum that leaves a
      // trace in doubles included; headings stay, even one left with no
      // account under it.
      {"zero_balances", {"S", "P"},
       [](ClientBuilder& c) {
         AccountSpec trace = posting("1030", "Rounding trace", 0.1, 0.7);
         trace.curpost[1] = -0.8;
         c.heading("1000", "ASSETS")
             .account(posting("1010", "Cash", 250))
             .account(posting("1020", "Cleared", 100.1, -100.1))
             .account(trace)
             .heading("2000", "LIABILITIES")
             .account(posting("2010", "Loan paid off", -500, 500))
             .heading("4000", "INCOME")
             .account(posting("4010", "Sales", -250));
       },
       {{.prtzero = "N"}, {.prtzero = "n"}}},
      // Twelve accounts with their blank lines fill page 1 to 56 lines; the
      // 13th line and one blank line reach 58, so the page breaks with two
      // blank lines still to come and page 2 starts with the 14th account.
      {"blank_lines", {"S", "P"},
       [](ClientBuilder& c) {
         for (int k = 1; k <= 12; ++k) c.account(posting(std::to_string(1000 + 10 * k), "Asset " + std::to_string(k), 100));
         c.account(posting("3010", "Owner's capital", -1000)).account(posting("4010", "Sales", -200));
       },
       {{.blanklines = "3"}}},
      // A DEPT heading prints nothing, not even its rule; DEPX is an ordinary
      // heading, and so is an "H" record flagged as a posting account. The
      // rule under a caption is its length (20 at most) plus 7, and once a
      // heading has been printed the totals rule is shifted too.
      {"dept_headings", {"S"},
       [](ClientBuilder& c) {
         c.heading("DEPT01", "STORE DEPARTMENTS")
             .account({.number = "1000", .description = "ASSETS", .kind = "H", .posting_flag = true})
             .account(posting("1010", "Cash", 10))
             .heading("2000", "LIABILITIES AND OWNER'S EQUITY")
             .heading("DEPX", "NOT A DEPARTMENT")
             .account(posting("2010", "Loan", -10));
       }},
      // January closes December's year: the account above FIRSTINC shows its
      // postings only; FIRSTINC itself and the balance sheet keep BALFWD1.
      {"first_fiscal_period", {"S"},
       [](ClientBuilder& c) {
         c.profile().curdate = "013126";
         c.account(posting("1010", "Cash", 100, 10))
             .account(posting("2010", "Loan", -100, -15))
             .account(posting("400", "Sales at first income", 50, -20))
             .account(posting("4010", "Sales", 999, -25));
       }},
      {"out_of_balance", {"S", "P"},
       [](ClientBuilder& c) { c.account(posting("1010", "Cash", 100)).account(posting("2010", "Loan", -99.99)); }},
      {"net_profit", {"S"}, income_and_costs(1250, 150)},
      {"net_loss", {"S"}, income_and_costs(600, 800)},
      {"report_date", {"S"},
       [](ClientBuilder& c) { c.account(posting("1010", "Cash", 10)).account(posting("2010", "Loan", -10)); },
       {{.rptdate = "112526"}}},
  };
  for (const Case& c : cases) {
    for (const std::string& mode : c.modes) {
      for (const Options& o : c.runs) {
        ClientBuilder cb(client());
        cb.profile(b.profile());
        c.fixture(cb);
        cb.write();
        ctx.state() = RunState{};
        ctx.state().PRTZERO = o.prtzero;
        ctx.state().BLANKLINES = o.blanklines;
        ctx.state().RPTDATE = o.rptdate;
        const std::string golden = "trial_balance/" + c.name + (mode == "S" ? "_screen" : "_printed") + ".txt";
        EXPECT_GOLDEN(golden, with_fixed_client_id(run(mode), client())) << "PRTZERO " << o.prtzero;
      }
    }
  }
}

TEST_F(TrialBalance, DeliversByOutputMode) {
  struct Case {
    std::string mode;
    std::vector<std::string> events;
    bool marks_printed;
  };
  const Case cases[] = {
      {"S", {"run notepad " + report_path()}, false},
      {"P", {"printer " + report_path(), "print " + report_path() + ",LPT1,drv,/NP /80"}, true},
      {"V", {"run vga " + report_path()}, false},
      {"X", {}, false},
  };
  b.account(posting("1010", "Cash", 10));
  b.control({.jrnltotal = 12.5, .printflags = "    P   X", .extra = "\x01\x02\x03\x04"});
  b.write();
  const std::string control = read_file(dir.file("GLTRAN.CTL"));
  for (const Case& c : cases) {
    testing::write_file(dir.file("GLTRAN.CTL"), control);
    platform.events.clear();
    ctx.state().CTLAMT = 0;
    run(c.mode);
    EXPECT_EQ(platform.events, c.events) << c.mode;
    EXPECT_FALSE(ctx.files().is_open(15)) << c.mode;
    std::string want = control;
    if (c.marks_printed) want[10 + 7] = 'P';
    EXPECT_EQ(read_file(dir.file("GLTRAN.CTL")), want) << c.mode;
    EXPECT_EQ(ctx.state().CTLAMT, c.marks_printed ? 12.5 : 0) << c.mode;
  }
}

// What the page header writes before the date, and the end of the report,
// for each output mode and destination, on a chart without accounts.
TEST_F(TrialBalance, PrinterCodesFollowModeAndDestination) {
  const std::string setup = "\x1bkB\x1b\"y\x1bP\x1bl\x03\x1b\"Q\x11\r\n\x1bj$";
  const std::string screen_rule = std::string(27, ' ') + repeat("=", 105) + "\x1b" "F";
  const std::string printer_rule = std::string(27, ' ') + repeat("\xcd", 105) + "\x1b" "F";
  struct Case {
    std::string mode;
    std::string prtdest;
    std::string head;
    std::string tail;
  };
  const Case cases[] = {
      {"S", "S", "", screen_rule + kScreenTail},
      {"P", "P", setup + "\x1b\"Q\x11\r\n", printer_rule + "\x1bP\r\n" + kPrinterTail},
      {"V", "P", setup + "\x1b\"Q\x11\r\n", printer_rule + "\x1bP\r\n" + kPrinterTail},
      {"C", "P", setup, printer_rule + "\x1bP\r\n" + kPrinterTail},  // the reverse feed opens the date line
      {"S", "P", setup, screen_rule + "\x1bP\r\n" + kPrinterTail},
      {"X", "S", "", printer_rule + kScreenTail},
      {"X", "1", "\r\n", printer_rule + "\x1b\x12\r\n" + kScreenTail},  // empty condensed-on line
      {"X", "0", "\r\n", printer_rule + kScreenTail},
  };
  b.write();
  for (const Case& c : cases) {
    ctx.state() = RunState{};
    ctx.state().RULE1 = "-";
    ctx.state().RULE2 = "=";
    ctx.state().PRTDEST = c.prtdest;
    const std::string report = run_as_is(c.mode);
    const std::string label = c.mode + "/" + c.prtdest;
    EXPECT_EQ(testing::visible(report.substr(0, report.find("11/30/26"))), testing::visible(c.head)) << label;
    ASSERT_GE(report.size(), c.tail.size()) << label;
    EXPECT_EQ(testing::visible(report.substr(report.size() - c.tail.size())), testing::visible(c.tail)) << label;
  }
}

TEST_F(TrialBalance, AmountsGoToTheirColumns) {
  b.account(posting("1010", "Cash - operating account", 1234.5))
      .account(posting("2010", "Loan", 100, -100.5))  // -0.50: a single 0 before the point
      .account(posting("4010", "Sales", -300))
      .account(posting("5010", "Cost of sales", 150.25, 50))
      .write();
  const std::string report = run("S");
  struct Case {
    std::string acctno;
    int column;  // debit or credit
    int side_column;
    std::string amount;
  };
  const Case cases[] = {
      {"1010", 28, 56, right("1,234.50", 13)},
      {"2010", 42, 70, right("0.50", 13)},
      {"4010", 42, 98, right("300.00", 13)},
      {"5010", 28, 84, right("200.25", 13)},
  };
  for (const Case& c : cases) {
    const std::string line = line_of(report, c.acctno);
    ASSERT_EQ(line.size(), 132u) << c.acctno;
    for (int column : {28, 42, 56, 70, 84, 98}) {
      const bool here = column == c.column || column == c.side_column;
      EXPECT_EQ(text_at(line, column, 13), here ? c.amount : std::string(13, ' ')) << c.acctno << " at " << column;
    }
    EXPECT_EQ(text_at(line, 111, 22), " __  ________ ________") << c.acctno;
  }
  EXPECT_EQ(text_at(line_of(report, "1010"), 1, 27), "1010   Cash - operating acc");
}

TEST_F(TrialBalance, ZeroBalancesFollowPrtzero) {
  AccountSpec noise = posting("1020", "Rounding trace", 0.1, 0.7);  // 0.10 + 0.70 - 0.80 in doubles is -1e-16
  noise.curpost[1] = -0.8;
  b.heading("1000", "ASSETS")
      .account(posting("1010", "Cleared", 100.1, -100.1))
      .account(noise)
      .account(posting("1030", "Petty cash", 5))
      .write();
  struct Case {
    std::string prtzero;
    bool zeros_listed;
  };
  const Case cases[] = {{"N", false}, {"n", false}, {"Y", true}, {"", true}};
  for (const Case& c : cases) {
    ctx.state().PRTZERO = c.prtzero;
    const std::string report = run("S");
    EXPECT_NE(line_of(report, "1000"), "") << c.prtzero;
    EXPECT_NE(line_of(report, "1030"), "") << c.prtzero;
    for (std::string_view zero : {"1010", "1020"}) {
      const std::string line = line_of(report, zero);
      EXPECT_EQ(line.empty(), !c.zeros_listed) << c.prtzero << " " << zero;
      // A zero balance is a debit, however its parts were summed.
      if (c.zeros_listed) {
        EXPECT_EQ(text_at(line, 28, 13), right("0.00", 13)) << zero;
      }
    }
  }
}

TEST_F(TrialBalance, PageBreaks) {
  struct Case {
    int postings;
    bool heading_last;
    int last_page;
  };
  const Case cases[] = {
      {51, false, 1},  // the 51st line brings the count to 59, past the page length
      {52, false, 2},
      {46, true, 1},   // 54 + 3 lines is still below 58
      {47, true, 2},
  };
  for (const Case& c : cases) {
    testing::TempDir d;
    ClientBuilder cb(d.path());
    cb.profile(b.profile());
    for (int k = 1; k <= c.postings; ++k) cb.account(posting(std::to_string(1000 + k), "Account", k));
    if (c.heading_last) cb.heading("3000", "EQUITY");
    cb.write();
    ctx.files().open_output(15, d.path() + "\\report.txt");
    std::string id = d.path(), mode = "S";
    TRIALBALANCE(ctx, id, mode);
    const std::string report = read_file(d.file("report.txt"));
    const std::string last = c.heading_last ? "3000" : std::to_string(1000 + c.postings);
    EXPECT_EQ(page_of(report, last), c.last_page) << c.postings << (c.heading_last ? " and a heading" : "");
  }
}

TEST_F(TrialBalance, FirstFiscalPeriodLeavesOutLastYearOfIncomeAccounts) {
  b.account(posting("1010", "Cash", 100, 10))
      .account(posting("400", "Sales at first income", 50, -20))
      .account(posting("4010", "Sales", 999, -25))
      .write();
  struct Case {
    std::string curdate;
    std::string acctno;
    int column;
    int side_column;
    std::string amount;
  };
  const Case cases[] = {
      {"013126", "1010", 28, 56, right("110.00", 13)},
      {"013126", "400", 28, 84, right("30.00", 13)},   // equal to FIRSTINC: keeps BALFWD1, income columns
      {"013126", "4010", 42, 98, right("25.00", 13)},  // above it: this period's postings only
      {"023126", "4010", 28, 84, right("974.00", 13)},
  };
  for (const Case& c : cases) {
    b.profile().curdate = c.curdate;
    b.write();
    const std::string line = line_of(run("S"), c.acctno + " ");
    EXPECT_EQ(text_at(line, c.column, 13), c.amount) << c.curdate << " " << c.acctno;
    EXPECT_EQ(text_at(line, c.side_column, 13), c.amount) << c.curdate << " " << c.acctno;
  }
}

TEST_F(TrialBalance, OutOfBalanceLine) {
  struct Case {
    std::string mode;
    double credit;
    std::string tail;
  };
  const std::string screen_rule = std::string(27, ' ') + repeat("=", 105) + "\x1b" "F";
  const std::string printer_rule = std::string(27, ' ') + repeat("\xcd", 105) + "\x1b" "F";
  const Case cases[] = {
      // On the screen the rule line is still open when the blank comes.
      {"S", -99.99, screen_rule + " \r\n   OUT OF BALANCE BY " + right("0.01", 14) + "\r\n" + kScreenTail},
      {"P", -99.99, printer_rule + "\x1bP\r\n \r\n   OUT OF BALANCE BY " + right("0.01", 14) + "\r\n" + kPrinterTail},
      {"S", -100.01, screen_rule + " \r\n   OUT OF BALANCE BY " + right("-0.01", 14) + "\r\n" + kScreenTail},
      {"S", -100, screen_rule + kScreenTail},
  };
  for (const Case& c : cases) {
    ClientBuilder(client()).profile(b.profile()).account(posting("1010", "Cash", 100)).account(posting("2010", "Loan", c.credit)).write();
    const std::string report = run(c.mode);
    ASSERT_GE(report.size(), c.tail.size());
    EXPECT_EQ(testing::visible(report.substr(report.size() - c.tail.size())), testing::visible(c.tail))
        << c.mode << " " << c.credit;
  }
}

TEST_F(TrialBalance, ReportDateOtherThanCurdateAddsThePeriodEndingLine) {
  b.write();
  struct Case {
    std::string rptdate;
    std::string shown;
    bool period_line;
  };
  const Case cases[] = {{"", "11/30/26", false}, {"113026", "11/30/26", false}, {"112526", "11/25/26", true}};
  for (const Case& c : cases) {
    ctx.state().RPTDATE = c.rptdate;
    const std::vector<std::string> lines = lines_of(run("S"));
    EXPECT_TRUE(lines[0].starts_with(c.shown + " ")) << c.rptdate;
    EXPECT_EQ(lines[2], std::string(53, ' ') + "T R I A L   B A L A N C E");
    const std::string period = std::string(49, ' ') + "For the period ending: 11/30/26";
    EXPECT_EQ(lines[3] == period, c.period_line) << c.rptdate << ": " << lines[3];
    EXPECT_EQ(ctx.state().RPTDATE, c.rptdate.empty() ? "113026" : c.rptdate);
  }
}

TEST_F(TrialBalance, MissingChartGivesHeadersAndZeroTotals) {
  b.without("GLCOA").without("COA.NDX").write();
  const std::vector<std::string> lines = lines_of(run("S"));
  const std::string zero = right("0.00", 14);
  const std::vector<std::string> want = {
      repeat("-", 132),
      "   TRIAL BALANCE >>>" + std::string(6, ' ') + repeat(zero, 6),
      "   INCOME SUMMARY" + std::string(37, ' ') + zero + std::string(28, ' ') + zero,
  };
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 10), want);
}

TEST_F(TrialBalance, DamagedIndexEntriesAreSkipped) {
  b.account(posting("1010", "Cash", 10))
      .index_entry("2010", 0)
      .index_entry("2020", -3)
      .index_entry("2030", 500)  // past the end of the chart: a zero record
      .write();
  const std::string report = run("S");
  EXPECT_NE(line_of(report, "1010"), "");
  for (std::string_view skipped : {"2010", "2020", "2030"}) EXPECT_EQ(line_of(report, skipped), "") << skipped;

  // An index longer than 16-bit record numbers reach is read no further.
  std::string index;
  for (int k = 1; k <= 32767; ++k) index += KeyedIndexEntry("0000", 0).bytes();
  index += KeyedIndexEntry("1010", 1).bytes();
  ClientBuilder(client()).profile(b.profile()).account(posting("1010", "Cash", 10)).raw_file("COA.NDX", index).write();
  EXPECT_EQ(line_of(run("S"), "1010"), "");
}

}  // namespace
}  // namespace qlrpt
