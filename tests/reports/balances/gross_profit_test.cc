#include "reports/balances/gross_profit.h"

#include <algorithm>
#include <filesystem>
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

using testing::read_file;

AccountSpec income(std::string number, std::string description, double curpost1, double balfwd1 = 0,
                   double curpost3 = 0) {
  AccountSpec a{.number = std::move(number), .description = std::move(description)};
  a.curpost = {curpost1, 0, curpost3};
  a.balfwd[0] = balfwd1;
  return a;
}

ProfitCentreSpec centre(std::string description, std::vector<std::string> sales, std::vector<std::string> costs) {
  return {.key = "K", .description = std::move(description), .type = "P", .sales = std::move(sales), .costs = std::move(costs)};
}

class GrossProfit : public ::testing::Test, public testing::LibraryFixture {
 protected:
  GrossProfit() : b(client()) {
    b.profile({.name = "  TEST CLIENT", .name2 = "Main Street", .curdate = "113026", .fyend = 1231, .firstinc = "400"});
    platform.printer_choice = "x*LPT1:*drv*N";
  }

  // The run state a "GPA" request leaves, the report file opened as it
  // opens it, then the report; gives the report's bytes.
  std::string run(std::string mode, bool open_report = true) {
    RunState& s = ctx.state();
    s.RPTTYPE = "GPA";
    s.PRTDEST = mode == "S" ? "S" : "P";
    if (s.RPTDATE.empty()) s.RPTDATE = "113026";
    if (open_report) ctx.files().open_output(15, report_path());
    std::string id = client();
    GPAX(ctx, id, mode);
    return read_file(dir.file("report.txt"));
  }

  std::string report_path() const { return client() + "\\report.txt"; }
  std::string control() const { return read_file(dir.file("GLTRAN.CTL")); }

  ClientBuilder b;
};

TEST_F(GrossProfit, DemoClientOnScreen) {
  write_demo_client(client());
  EXPECT_GOLDEN("gross_profit/demo_screen.txt", run("S"));
  EXPECT_EQ(platform.events, std::vector<std::string>{"run notepad " + report_path()});
  EXPECT_EQ(control()[11], 'P');
}

TEST_F(GrossProfit, DemoClientPrinted) {
  write_demo_client(client());
  ctx.state().CURRSYM = "$";
  EXPECT_GOLDEN("gross_profit/demo_printed.txt", run("P"));
  EXPECT_EQ(platform.events, (std::vector<std::string>{"printer " + report_path(), "print " + report_path() + ",LPT1,drv,/NP"}));
}

// Whole reports of small fixtures, one per edge case.
TEST_F(GrossProfit, SmallFixturesMatchTheirGoldens) {
  struct Case {
    std::string golden;
    std::string mode;
    std::function<void(ClientBuilder&, RunState&)> fixture;
  };
  const Case cases[] = {
      // Sales of 0 give 0.00, 100.00 against 250.00 costs -150.00 and 0.01
      // against 10.00 a percentage past the column. The account at FIRSTINC,
      // a deleted account, a number missing from the chart, an index entry
      // without a chart record and slots of NULs add nothing; the balance
      // brought forward and CURPOST3 count in the year to date only. An
      // empty or NUL CURRSYM is a blank.
      {"percentages_screen", "S",
       [](ClientBuilder& c, RunState& s) {
         s.CURRSYM = std::string(1, '\0');
         c.account(income("400", "Sales at first income", -70))
             .account(income("4010", "Sales", -100, -900, -50))
             .account(income("4020", "Sales - odd lots", -0.01))
             .account(income("4030", "***DELETED***", -500))
             .account(income("5010", "Costs", 250, 1000, 25))
             .account(income("5020", "Costs - odd lots", 10))
             .account(income("5030", "Nothing sold", 0))
             .index_entry("4040", 0);
         c.profit_centre(centre("Sold at a profit and a loss", {"4010", "4030"}, {"5010", "400"}))
             .profit_centre(centre("Nothing sold", {"4040", "4999"}, {"5030"}))
             .profit_centre(centre("Odd lots", {"4020"}, {"5020", std::string(6, '\0')}));
       }},
      // Page 1 holds 19 centres, the count passing 48 before the 20th; the
      // totals line after the third clears the page totals, so those of
      // page 1 cover the 16 after it. In July of a year ending June 30 (stored 630) the
      // balance brought forward is last year's and stays out. A seven-
      // character report date gets its leading 0; a "$" marks the figures.
      {"page_totals_printed", "P",
       [](ClientBuilder& c, RunState& s) {
         s.RPTDATE = "7/31/26";
         s.CURRSYM = "$";
         c.profile().curdate = "073126";
         c.profile().fyend = 630;
         c.profile().name2 = "";
         c.account(income("4010", "Sales", -200, -5000)).account(income("5010", "Costs", 150, 4000));
         c.profit_centre({.key = "H", .description = "DEPARTMENTS", .type = "H"});
         for (int k = 1; k <= 24; ++k) {
           c.profit_centre(centre("Department " + std::to_string(k), {"4010"}, {"5010"}));
           if (k == 3) c.profit_centre({.key = "S", .description = "SUBTOTAL", .type = "S"});
         }
       }},
  };
  for (const Case& c : cases) {
    ClientBuilder cb(client());
    cb.profile(b.profile());
    ctx.state() = RunState{};
    c.fixture(cb, ctx.state());
    cb.write();
    EXPECT_GOLDEN("gross_profit/" + c.golden + ".txt", run(c.mode));
  }
}

// A slot finds the chart record of its number's first index entry, however
// the index is ordered and in whatever order the slots name their accounts:
// a shuffled index with later entries repeating 4010 (another record) and
// 4040 (its first entry without a record) gives the report of a plain one.
TEST_F(GrossProfit, SlotsFindTheFirstIndexEntryOfTheirNumber) {
  const auto report = [this](bool shuffled) {
    ClientBuilder cb(client());
    cb.profile(b.profile());
    ctx.state() = RunState{};
    cb.account(income("4010", "Sales", -100))
        .account(income("4020", "Sales", -20))
        .account(income("4030", "Sales", -3))
        .account(income("5010", "Costs", 50));
    if (shuffled) {
      cb.account(income("4040", "Not reached", -4000))
          .index_order({"4030", "5010", "4010", "4020"})
          .index_entry("4010", 3)
          .index_entry("4040", 0)
          .index_entry("4040", 5);
    }
    cb.profit_centre(centre("Slots out of order", {"4030", "4020", "4010", "4010", "4020", "4040"}, {"5010"}));
    cb.write();
    return run("S");
  };
  const std::string shuffled = report(true);
  EXPECT_NE(shuffled.find("243.00        50.00       193.00"), std::string::npos) << shuffled;
  EXPECT_EQ(shuffled, report(false));
}

// A screen run is shown like the others, with the same heading as printed:
// only the form feeds are left out.
TEST_F(GrossProfit, ScreenAndPrinterDifferOnlyInFormFeeds) {
  b.account(income("4010", "Sales", -200)).account(income("5010", "Costs", 150));
  for (int k = 1; k <= 30; ++k) b.profit_centre(centre("Centre " + std::to_string(k), {"4010"}, {"5010"}));
  b.write();
  const std::string printed = run("P");
  const std::string screen = run("S");
  std::string without = printed;
  for (std::size_t p; (p = without.find("\f\r\n")) != std::string::npos;) without.erase(p, 3);
  EXPECT_EQ(screen + "\r\n", without);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2);
}

TEST_F(GrossProfit, FourWeekRuleForEveryPeriodsCodeButTwelve) {
  struct Case {
    uint8_t code;
    std::string curdate;
    int16_t fiscalper;
  };
  const Case cases[] = {
      {12, "013126", 1}, {0, "013126", 2}, {13, "013126", 2}, {14, "013126", 2}, {13, "010226", 1}, {12, "123126", 12},
  };
  for (const Case& c : cases) {
    ClientBuilder cb(client());
    cb.profile(b.profile());
    cb.profile().periods_code = c.code;
    cb.profile().curdate = c.curdate;
    cb.write();
    run("X");
    EXPECT_EQ(ctx.state().FISCALPER, c.fiscalper) << int{c.code} << " " << c.curdate;
  }
}

TEST_F(GrossProfit, DeliversAndMarksByModeAndCancel) {
  struct Case {
    std::string name;
    std::string mode;
    int16_t cancelled;
    bool centres;
    std::vector<std::string> events;
    bool marked;
    bool written;
    bool open_report = true;
  };
  const std::string printed = "print " + report_path() + ",LPT1,drv,/NP";
  const Case cases[] = {
      {"screen", "S", 0, true, {"run notepad " + report_path()}, true, true},
      {"printer", "P", 0, true, {"printer " + report_path(), printed}, true, true},
      {"numeric mode", "2", 0, true, {}, true, true},
      {"cancelled, printer", "P", 1, true, {"printer " + report_path(), printed}, false, false},
      {"cancelled, screen", "S", 1, true, {}, false, false},
      {"cancelled, screen, no report file", "S", 1, true, {}, false, false, false},
      {"no centres, printer", "P", 0, false, {"message [Ledgerly] No records to print"}, true, false},
      {"no centres, screen", "S", 0, false, {"message [Ledgerly] No records to print"}, true, false},
      {"no centres, other mode", "X", 0, false, {}, true, false},
  };
  for (const Case& c : cases) {
    ClientBuilder cb(client());
    cb.profile(b.profile());
    cb.account(income("4010", "Sales", -200));
    cb.control({.printflags = "   P", .extra = "\x01\x02\x03\x04"});
    if (c.centres) cb.profit_centre(centre("Centre", {"4010"}, {}));
    cb.write();
    testing::write_file(dir.file("QLGPA.IDX"), c.centres ? cb.files().at("QLGPA.IDX") : "");
    const std::string before = control();
    platform.events.clear();
    ctx.state().CANCELLED = c.cancelled;
    std::filesystem::remove(dir.file("report.txt"));
    const std::string report = run(c.mode, c.open_report);
    EXPECT_EQ(platform.events, c.events) << c.name;
    std::string want = before;
    if (c.marked) want[11] = 'P';
    EXPECT_EQ(control(), want) << c.name;
    EXPECT_EQ(!report.empty(), c.written) << c.name;
    for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(ctx.files().is_open(n)) << c.name;
  }
}

// A failing step ends the run with its message: every file closed, nothing
// delivered, the control record untouched.
TEST_F(GrossProfit, FailuresShowTheirNumberAndLeaveTheControlRecord) {
  b.account(income("4010", "Sales", -200)).profit_centre(centre("Centre", {"4010"}, {}));
  struct Case {
    std::string name;
    std::function<void()> damage;
    bool open_report;
    std::string message;
  };
  const Case cases[] = {
      {"no report file open", [] {}, false, "message [Ledgerly] ERROR  52 FOUND"},
      {"a negative record number", [this] { b.profit_centre_index_entry("BAD", -3); }, true,
       "message [Ledgerly] ERROR  63 FOUND"},
  };
  for (const Case& c : cases) {
    c.damage();
    b.write();
    const std::string before = control();
    platform.events.clear();
    std::string id = client();
    std::string mode = "P";
    if (c.open_report) ctx.files().open_output(15, report_path());
    GPAX(ctx, id, mode);
    EXPECT_EQ(platform.events, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(control(), before) << c.name;
    for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(ctx.files().is_open(n)) << c.name;
  }
}

}  // namespace
}  // namespace qlrpt
