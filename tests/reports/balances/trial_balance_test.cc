#include "reports/balances/trial_balance.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "data/chart_file.h"
#include "data/client_builder.h"
#include "entry/host_text.h"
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
    RunState& s = lib.state();
    s.RPTTYPE = "TB";
    if (s.BLANKLINES.empty()) s.BLANKLINES = "0";
    if (s.PRTZERO.empty()) s.PRTZERO = "Y";
    s.PRTDEST = mode == "S" ? "S" : "P";
    if (mode == "S") {
      s.RULE1 = "-";
      s.RULE2 = "=";
    }
    return run_as_is(mode);
  }

  // The report with the run state left as the test set it.
  std::string run_as_is(std::string mode) {
    lib.files().open_output(15, report_path());
    std::string id = client();
    TRIALBALANCE(lib, id, mode);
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

TEST_F(TrialBalance, DemoClientPrinted) {
  write_demo_client(client());
  EXPECT_GOLDEN("trial_balance/demo_printed.txt", with_fixed_client_id(run("P"), client()));
  EXPECT_EQ(lib.state().RULE1, "\xc4");
  EXPECT_EQ(lib.state().RULE2, "\xcd");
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
    lib.state().CTLAMT = 0;
    run(c.mode);
    EXPECT_EQ(platform.events, c.events) << c.mode;
    EXPECT_FALSE(lib.files().is_open(15)) << c.mode;
    std::string want = control;
    if (c.marks_printed) want[10 + 7] = 'P';
    EXPECT_EQ(read_file(dir.file("GLTRAN.CTL")), want) << c.mode;
    EXPECT_EQ(lib.state().CTLAMT, c.marks_printed ? 12.5 : 0) << c.mode;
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
    lib.state() = RunState{};
    lib.state().RULE1 = "-";
    lib.state().RULE2 = "=";
    lib.state().PRTDEST = c.prtdest;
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
    lib.state().PRTZERO = c.prtzero;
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

TEST_F(TrialBalance, HeadingsAreCaptionsWithARuleUnder) {
  AccountSpec flagged{.number = "1000", .description = "ASSETS", .kind = "H", .posting_flag = true};
  b.heading("DEPT01", "STORE DEPARTMENTS")
      .account(flagged)
      .account(posting("1010", "Cash", 10))
      .heading("2000", "LIABILITIES AND OWNER'S EQUITY")
      .heading("DEPX", "NOT A DEPARTMENT")
      .account(posting("2010", "Loan", -10))
      .write();
  const std::vector<std::string> lines = lines_of(run("S"));
  const std::string shift = "\x1bj\x12";
  const std::vector<std::string> want = {
      "1000   ASSETS              ",
      shift + repeat("-", 13) + shift,
      fixed("1010   Cash", 27) + right("10.00", 13) + std::string(15, ' ') + right("10.00", 13) + std::string(42, ' ') +
          " __  ________ ________",
      "2000   LIABILITIES AND OWNE",
      shift + repeat("-", 27) + shift,
      "DEPX   NOT A DEPARTMENT    ",
      shift + repeat("-", 23) + shift,
  };
  ASSERT_GE(lines.size(), 8 + want.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 7 + static_cast<long>(want.size())), want);
  // The totals rule is shifted too once a heading has been printed.
  const std::string rule = std::string(27, ' ') + shift + repeat("=", 105) + "\x1b" "F" + shift + "\x1b\x12";
  EXPECT_EQ(lines[lines.size() - 2], rule);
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
    lib.files().open_output(15, d.path() + "\\report.txt");
    std::string id = d.path(), mode = "S";
    TRIALBALANCE(lib, id, mode);
    const std::string report = read_file(d.file("report.txt"));
    const std::string last = c.heading_last ? "3000" : std::to_string(1000 + c.postings);
    EXPECT_EQ(page_of(report, last), c.last_page) << c.postings << (c.heading_last ? " and a heading" : "");
  }
}

TEST_F(TrialBalance, PageBreakInsideBlankLinesDropsTheRest) {
  for (int k = 1; k <= 14; ++k) b.account(posting(std::to_string(1000 + k), "Account", k));
  b.write();
  lib.state().BLANKLINES = "3";
  const std::vector<std::string> lines = lines_of(run("S"));
  // Twelve accounts with their blank lines fill the page to 56 lines; the
  // 13th line and one blank line reach 58.
  std::size_t k13 = 0;
  while (k13 < lines.size() && !lines[k13].starts_with("1013")) ++k13;
  ASSERT_LT(k13 + 10, lines.size());
  EXPECT_EQ(lines[k13 - 1], " ");
  EXPECT_EQ(lines[k13 + 1], " ");
  EXPECT_TRUE(lines[k13 + 2].starts_with("\f11/30/26")) << testing::visible(lines[k13 + 2]);
  EXPECT_TRUE(lines[k13 + 2].ends_with("Page  2"));
  // The seven header lines, then the next account.
  EXPECT_TRUE(lines[k13 + 9].starts_with("1014")) << testing::visible(lines[k13 + 9]);
  EXPECT_EQ(lines[k13 + 10], " ");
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

TEST_F(TrialBalance, IncomeSummaryClosesNetIncomeIntoTheBalanceSheet) {
  struct Case {
    std::string name;
    double sales;
    double costs;
    std::vector<double> totals;  // at 27, 41, 55, 69, 83, 97
    int first_column;
    int second_column;
    std::string net;
  };
  const Case cases[] = {
      {"profit", -300, 100, {300, 300, 200, 0, 100, 300}, 69, 83, right("200.00", 14)},
      {"loss", -100, 250, {250, 250, 0, 150, 250, 100}, 55, 97, right("150.00", 14)},
  };
  for (const Case& c : cases) {
    ClientBuilder(client())
        .profile(b.profile())
        .account(posting("1010", "Cash", -(c.sales + c.costs)))
        .account(posting("4010", "Sales", c.sales))
        .account(posting("5010", "Costs", c.costs))
        .write();
    const std::vector<std::string> lines = lines_of(run("S"));
    const std::string totals = lines[lines.size() - 4];
    ASSERT_TRUE(totals.starts_with("   TRIAL BALANCE >>>")) << c.name;
    ASSERT_EQ(totals.size(), 110u) << c.name;
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_EQ(text_value(text_at(totals, 27 + 14 * static_cast<int>(k), 14)), c.totals[k]) << c.name << " total " << k;
    const std::string summary = lines[lines.size() - 3];
    ASSERT_TRUE(summary.starts_with("   INCOME SUMMARY")) << c.name;
    EXPECT_EQ(text_at(summary, c.first_column, 14), c.net) << c.name;
    EXPECT_EQ(text_at(summary, c.second_column, 14), c.net) << c.name;
    EXPECT_EQ(summary.size(), static_cast<std::size_t>(c.second_column + 13)) << c.name;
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
    lib.state().RPTDATE = c.rptdate;
    const std::vector<std::string> lines = lines_of(run("S"));
    EXPECT_TRUE(lines[0].starts_with(c.shown + " ")) << c.rptdate;
    EXPECT_EQ(lines[2], std::string(53, ' ') + "T R I A L   B A L A N C E");
    const std::string period = std::string(49, ' ') + "For the period ending: 11/30/26";
    EXPECT_EQ(lines[3] == period, c.period_line) << c.rptdate << ": " << lines[3];
    EXPECT_EQ(lib.state().RPTDATE, c.rptdate.empty() ? "113026" : c.rptdate);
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
