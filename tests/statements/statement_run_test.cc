#include "statements/statement_run.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/host_text.h"
#include "core/rounding.h"
#include "data/period_files.h"
#include "entry/report_request.h"
#include "testing/client_builder.h"
#include "tests/support/golden.h"
#include "tests/support/library_fixture.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using testing::lines_of;
using testing::read_file;
using C = StatementCodeSpec;

StatementLineSpec amount_line(std::string text, C code, double amt1, double bal1 = 0, double bal12 = 0) {
  StatementLineSpec l{.text = std::move(text), .code = statement_code(code)};
  l.amt[0] = amt1;
  l.bal[0] = bal1;
  l.bal[11] = bal12;
  return l;
}
StatementLineSpec text_line(std::string text, C code) { return {.text = std::move(text), .code = statement_code(code)}; }

class Statements : public ::testing::Test, public testing::LibraryFixture {
 protected:
  Statements() : b(client()) {
    b.profile({.name = "SMALL CLIENT LTD", .curdate = "033126", .fyend = 1231});
    platform.printer_choice = "x*LPT1:*drv*N";
  }

  // The run state a "CIP" request leaves, the report file opened as it
  // opens it (not for "PX"), then the statement; gives the output's bytes.
  std::string run(std::string mode, std::string stmttype = "1") {
    RunState& s = ctx.state();
    s.STMTTYPE = stmttype;
    if (mode == "S") {
      s.RULE1 = "-";
      s.RULE2 = "=";
    }
    if (mode != "PX") ctx.files().open_output(15, report_path());
    std::string id = client();
    PRTCIPX(ctx, id, mode);
    return read_file(dir.file(mode == "PX" ? "QLFS.DSK" : "report.txt"));
  }

  std::string report_path() const { return client() + "\\report.txt"; }
  void config(const StatementConfigSpec& c) { ClientBuilder::write_statement_config(client(), 1, c); }

  ClientBuilder b;
};

TEST_F(Statements, DemoClientOnScreen) {
  write_demo_client(client());
  EXPECT_GOLDEN("statements/demo_screen.txt", run("S"));
  EXPECT_EQ(platform.events, std::vector<std::string>{"run notepad " + report_path()});
}

TEST_F(Statements, DemoClientPrinted) {
  write_demo_client(client());
  EXPECT_GOLDEN("statements/demo_printed.txt", run("P"));
  EXPECT_EQ(platform.events, (std::vector<std::string>{"printer " + report_path(), "print " + report_path() + ",LPT1,drv,/NP"}));
  EXPECT_EQ(ctx.state().RULE1, "\xc4");
  EXPECT_EQ(ctx.state().RULE2, "\xcd");
}

// "PX" appends behind what the collection holds, after a form feed line,
// always as statement type "1", and delivers nothing.
TEST_F(Statements, DemoClientToTheCollection) {
  write_demo_client(client());
  testing::write_file(dir.file("QLFS.DSK"), "EARLIER REPORT\r\n");
  const std::string out = run("PX", "3");
  ASSERT_TRUE(out.starts_with("EARLIER REPORT\r\n\f\r\n"));
  EXPECT_GOLDEN("statements/demo_collection.txt", out.substr(16));
  EXPECT_EQ(ctx.state().STMTTYPE, "1");
  EXPECT_TRUE(platform.events.empty());
}

// Pitch 12 printed: the wide columns, centring on 96 and 95, a comparative
// statement, the client's own title, a second name line, the footer wrap,
// and a second page by "P".
TEST_F(Statements, Pitch12PrintedWithFootersOnEachPage) {
  b.profile().name2 = "Second Name Line";
  b.profile().title3 = "STATEMENTS OF THE  ";
  b.profile().title4 = "  COMPANY";
  config({.pitch = "12",
          .currsym = "$",
          .lines = {"", "", "", "Not the title", "Prepared without audit or review by",
                    "the accountants named on the report", "   See their report.   "}});
  b.statement_line(text_line("BALANCE SHEET", {.kind = 'H', .text_column = 'C', .spacing = 'P', .underline = 'S'}))
      .statement_line(amount_line("Cash", {.kind = 'R', .text_column = '2', .currency = '$', .level = '1'}, 10, 1000, 900))
      .statement_line(amount_line("Loan", {.kind = 'R', .sign = 'C', .text_column = '2', .level = '1'}, -5, -400, -450))
      .statement_line(text_line("NET ASSETS", {.kind = 'T', .text_column = '1', .currency = '$', .underline = 'D', .level = '9'}))
      .statement_line(text_line("INCOME", {.kind = 'H', .text_column = 'C', .spacing = 'P'}))
      .statement_line(amount_line("Sales", {.kind = 'R', .sign = 'C', .text_column = '2'}, -250.5, -1000));
  b.write();
  EXPECT_GOLDEN("statements/pitch12_printed.txt", run("P", "2"));
}

// On the screen: no heading before the first page break, a page heading
// again each time the count passes 55, no form feeds, no footers; type "3"
// with an empty line for the column headings.
TEST_F(Statements, ScreenOverflowWithoutFormFeeds) {
  config({.lines = {"", "", "", "OVERFLOW", "Footer never shown", "", "Nor this"}});
  for (int k = 1; k <= 60; ++k)
    b.statement_line(amount_line("Line " + std::to_string(k), {.kind = 'R', .text_column = '0', .amount_column = k % 2 ? '1' : ' '}, k));
  b.write();
  EXPECT_GOLDEN("statements/overflow_screen.txt", run("S", "3"));
}

TEST_F(Statements, EarlyEndsShowTheirMessage) {
  struct Case {
    std::string name;
    std::function<void(ClientBuilder&)> fixture;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no layout index", [](ClientBuilder&) {}, {"message [Ledgerly] No CIP Records to print"}},
      {"an index of zero length",
       [](ClientBuilder& c) { c.statement_line(text_line("x", {})).raw_file("CIP.NDX", ""); },
       {"message [Ledgerly] No CIP Records to print"}},
      {"periods code 14",
       [](ClientBuilder& c) {
         c.profile().periods_code = 14;
         c.statement_line(text_line("x", {}));
       },
       {"message [Ledgerly] Warning: Number of yearly periods incorrect"}},
  };
  for (const Case& c : cases) {
    ClientBuilder cb(client());
    cb.profile(b.profile());
    c.fixture(cb);
    cb.write();
    std::remove(dir.file("CIP.NDX").c_str());
    if (c.name != "no layout index") cb.write();
    platform.events.clear();
    EXPECT_EQ(run("S"), "") << c.name;
    EXPECT_EQ(platform.events, c.events) << c.name;
    for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(ctx.files().is_open(n)) << c.name;
    EXPECT_FALSE(testing::file_exists(dir.file("DEFAULT.I1"))) << c.name;
  }
}

TEST_F(Statements, EmptyOrAClientDoesNothing) {
  b.statement_line(text_line("x", {.kind = 'H'})).write();
  for (std::string id : {"", "a", "A"}) {
    std::string mode = "S";
    ctx.files().open_output(15, report_path());
    PRTCIPX(ctx, id, mode);
    EXPECT_FALSE(ctx.files().is_open(15)) << id;
    EXPECT_TRUE(platform.events.empty()) << id;
    EXPECT_EQ(ctx.state().LEDGOPT, 0) << id;
  }
}

TEST_F(Statements, FailuresGoToTheRunsHandler) {
  b.statement_line(text_line("x", {.kind = 'H', .text_column = '0'})).write();
  // No report file open: the first write fails with 52.
  std::string id = client(), mode = "S";
  PRTCIPX(ctx, id, mode);
  EXPECT_EQ(platform.events, std::vector<std::string>{"message [Error  52] Error  52 -- Hit <RETURN> to exit "});
  EXPECT_FALSE(testing::file_exists(dir.file("DEFAULT.I1")));

  // A client directory that does not exist: its client file is not found.
  platform.events.clear();
  id = client() + "/missing";
  PRTCIPX(ctx, id, mode);
  EXPECT_EQ(platform.events,
            std::vector<std::string>{"message [Error  53] File " + id + "\\CLIENT. not found -- Hit <RETURN> to exit "});
  for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(ctx.files().is_open(n));
}

TEST_F(Statements, RunEndsWithLastClientFileAndPrintedMark) {
  b.control({.printflags = "ABCDEFGH", .extra = "wxyz"});
  b.statement_line(text_line("x", {.kind = 'H', .text_column = '0'})).write();
  testing::write_file(dir.file("DEFAULT.I2"), std::string(200, 'q'));
  ctx.state().LEDGOPT = 2;
  config({});
  ClientBuilder::write_statement_config(client(), 2, {.lines = {"", "", "", "SET TWO"}});
  const std::string out = run("X");
  EXPECT_EQ(read_file(dir.file("DEFAULT.I2")), "\"" + client() + "\"\r\n");
  EXPECT_FALSE(testing::file_exists(dir.file("DEFAULT.I1")));
  const ControlRecord ctl(read_file(dir.file("GLTRAN.CTL")));
  EXPECT_EQ(ctl.PRINTFLAGS(), fixed("ABPDEFGH", 25));
  EXPECT_EQ(ctx.state().CTLVAL4, "wxyz");
  EXPECT_TRUE(platform.events.empty());  // any other mode: no delivery
  EXPECT_EQ(out, fixed("x", 35) + "\r\n\r\n\f\r\n");  // no page was started: no footer

  ctx.state().LEDGOPT = 0;
  run("X");
  EXPECT_EQ(ctx.state().LEDGOPT, 1);
  EXPECT_TRUE(testing::file_exists(dir.file("DEFAULT.I1")));
}

// The caption of the page heading for client dates, periods and year ends.
TEST_F(Statements, CaptionFromDateAndFiscalPeriod) {
  struct Case {
    std::string curdate;
    int16_t fyend;
    uint8_t periods;
    std::string want;
    int16_t fiscalper;
  };
  const Case cases[] = {
      {"033126", 1231, 12, "FOR THE THREE MONTHS ENDED MARCH 31, 2026", 3},
      {"033126", 630, 12, "FOR THE NINE MONTHS ENDED MARCH 31, 2026", 9},
      {"013179", 1231, 12, "FOR THE ONE MONTH ENDED JANUARY 31, 2079", 1},
      {"123180", 1231, 12, "FOR THE TWELVE MONTHS ENDED DECEMBER 31, 1980", 12},
      {"000026", 1231, 12, "FOR THE TWELVE MONTHS ENDED  00, 2026", 12},
      {"131526", 1231, 12, "FOR THE ONE MONTH ENDED  15, 2026", 1},
      {"012826", 1231, 13, "FOR THE ONE PERIOD ENDED JANUARY 28, 2026", 1},
      {"022526", 1231, 13, "FOR THE TWO PERIODS ENDED FEBRUARY 25, 2026", 2},
  };
  b.statement_line(text_line("x", {.kind = 'H', .text_column = '0', .spacing = 'P'}));
  for (const Case& c : cases) {
    b.profile().curdate = c.curdate;
    b.profile().fyend = c.fyend;
    b.profile().periods_code = c.periods;
    b.write();
    testing::write_file(dir.file("report.txt"), "");
    const std::vector<std::string> lines = lines_of(run("S"));
    ASSERT_GE(lines.size(), 3u) << c.curdate;
    EXPECT_EQ(trim(lines[2]), c.want) << c.curdate << " " << c.fyend;
    EXPECT_EQ(lines[2].find_first_not_of(' ') + 1, static_cast<std::size_t>(centre_column(80, c.want.size())));
    EXPECT_EQ(ctx.state().FISCALPER, c.fiscalper) << c.curdate;
  }
}

// The client values the run reads itself: the name as stored, FYEND with
// one "0" only when short, a title wider than the page in column 1, the
// second name line its own (the run state's, as the profile loader trimmed
// it, is left alone), and the run state kept when record 1 is not read.
TEST_F(Statements, ClientValuesAsTheRunReadsThem) {
  b.profile().name = "A && B";
  b.profile().name2 = "Harbour Branch";
  ctx.state().CLIENTNAME2 = "FROM THE PROFILE";
  b.profile().fyend = 630;
  b.profile().title3 = std::string(46, 'T');
  b.profile().title4 = std::string(46, 'U');
  b.statement_line(text_line("x", {.kind = 'H', .text_column = '0', .spacing = 'P'})).write();
  std::vector<std::string> lines = lines_of(run("S"));
  EXPECT_EQ(trim(lines[0]), "A && B");
  EXPECT_EQ(lines[1], std::string(31, ' ') + fixed("Harbour Branch", 35));  // (79 - 14) / 2 to the even 32
  EXPECT_EQ(lines[2], std::string(46, 'T') + std::string(46, 'U'));
  EXPECT_EQ(ctx.state().CLIENTNAME2, "FROM THE PROFILE");
  EXPECT_EQ(ctx.state().FYEND, "0630");
  EXPECT_EQ(ctx.state().RPTDATE, "033126");

  b.truncate("CLIENT", 150).write();
  ctx.state().CLIENTNAME = "KEPT";
  ctx.state().FYEND = "0930";
  ctx.state().CURDATE = "103126";
  testing::write_file(dir.file("report.txt"), "");
  lines = lines_of(run("S"));
  EXPECT_EQ(trim(lines[0]), "KEPT");
  EXPECT_EQ(trim(lines[1]), "");  // no record 1: no second name line; the title is empty
  // Without record 2 the periods number is 0: FISCALPER keeps the last run's.
  EXPECT_EQ(ctx.state().FISCALPER, 9);
  EXPECT_EQ(trim(lines[2]), "FOR THE NINE MONTHS ENDED OCTOBER 31, 2026");
}

TEST_F(Statements, StatementTypeAsPrinted) {
  struct Case {
    std::string typed, state_after, first_heading;
  };
  const Case cases[] = {
      {"1", "1", "----- CURRENT  YEAR ----- "},
      {"2", "2", "-THIS YEAR-   -LAST YEAR- "},
      {"3", "3", ""},
      {"12", "12", ""},  // between "1" and "3" but neither: printed as "3"
      {"", "3", ""},
      {"4", "3", ""},
  };
  b.statement_line(text_line(".", {.spacing = 'P'})).write();
  for (const Case& c : cases) {
    testing::write_file(dir.file("report.txt"), "");
    const std::vector<std::string> lines = lines_of(run("S", c.typed));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(trim(lines[3]), trim(c.first_heading)) << c.typed;
    EXPECT_EQ(ctx.state().STMTTYPE, c.state_after) << c.typed;
  }
}

// REPORTPROC's "CIP" request reaches the statements with its output mode and
// the statement type typed in the dialog; the ledger option is not used.
TEST_F(Statements, RequestedThroughReportproc) {
  b.statement_line(text_line("x", {.kind = 'H', .text_column = '0', .spacing = 'P'})).write();
  std::string id = client(), mode = "S", type = "CIP";
  int16_t option = 7;
  REPORTPROC(ctx, id, mode, type, option);
  EXPECT_EQ(ctx.state().STMTOUTMODE, "S");
  EXPECT_EQ(ctx.state().LEDGOPT, 1);
  EXPECT_EQ(ctx.state().STMTTYPE, "1");
  EXPECT_TRUE(read_file(dir.file("report.txt")).find("----- CURRENT  YEAR") != std::string::npos);
  EXPECT_EQ(platform.events.back(), "run notepad " + report_path());
}

}  // namespace
}  // namespace qlrpt
