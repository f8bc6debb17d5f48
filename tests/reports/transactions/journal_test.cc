/*
 * Runs the whole journal listing on small clients in temporary directories and checks the report's
 * bytes, the platform events, the control records and the run state. A test describes a client
 * through a builder, writes it, sets fields of ctx.state() and calls run or run_again; helpers
 * then cut the report into record numbers, body lines or bucket lines. The run state and the event
 * list live as long as the test object and a run changes both, so a loop sets the fields its cases
 * vary on each pass and clears the events where it compares them.
 */
#include "reports/transactions/journal.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "testing/client_builder.h"
#include "data/period_files.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "platform/fake_platform.h"
#include "tests/reports/transactions/journal_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/report_lines.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using namespace std::string_literals;
using testing::at_columns;
using testing::lines_of;
using testing::read_file;
using testing::right;
using testing::TempDir;
using testing::tx;
using testing::write_file;

const std::string kWarningEvent =
    "message [Caution:]  WARNING: Prior Period\r\n      entries are\r\n    out of balance";
const std::string kRule79 = std::string(79, '-');

// The record numbers of the detail lines, in report order.
std::vector<int> listed_records(const std::string& report) {
  // A detail line has its date in column 7, so the slashes stand at indexes 8 and 11, after at
  // least four digits or blanks. The page heading fails this, as its own date starts the line and
  // puts a slash at index 2. Five characters are read for the number because records from 10000 on
  // fill column 5 too.
  std::vector<int> records;
  for (const std::string& l : lines_of(report))
    if (l.size() >= 14 && l[8] == '/' && l[11] == '/' && l.find_first_not_of(" 0123456789") >= 4)
      records.push_back(static_cast<int>(text_value(mid(l, 0, 5))));
  return records;
}

// The lines after the first page header (its 10 lines, 11 with the printer set-up).
std::vector<std::string> body_of(const std::string& report) {
  std::vector<std::string> lines = lines_of(report);
  const std::size_t header = !lines.empty() && lines[0].starts_with("\x1bk") ? 11 : 10;
  // The count is capped at the lines there are, so a report cut short gives an empty body and no
  // erase past the end.
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(header, lines.size())));
  return lines;
}

// A detail line by the column map: record 1-4, date 7, reference 17,
// explanation 23, account 49, amount 56-67, entry total 68-79.
std::string detail(int r, std::string_view date, std::string_view ref, std::string_view expl, std::string_view account,
                   std::string_view amount, std::string_view entry_total = {}) {
  std::string line = at_columns({{1, right(std::to_string(r), 4)}, {7, date}, {17, ref}, {23, expl}, {49, account},
                                 {56, right(amount, 12)}});
  // The amount ends in column 67, so the total can be appended without a gap and fills columns 68
  // to 79.
  if (!entry_total.empty()) line += right(entry_total, 12);
  return line;
}

// Inside qlrpt the name "testing" finds qlrpt::testing, hence the leading :: for the framework's
// own. The framework makes a new object for each test, so none sees the files or the run state of
// another.
class Journal : public ::testing::Test, public testing::JournalClient {};

class JournalDemo : public Journal {
 protected:
  // The demo client goes where b would write its own. Tests on this class call run_again, because
  // run would first write b's client into the same directory.
  JournalDemo() { write_demo_client(dir_.file(kClient)); }
};

TEST_F(JournalDemo, OnScreen) {
  // Read before the run: the expected record is built from these bytes with just the total and the
  // mark changed, so a change to another byte fails the test.
  const std::string control = file("GLTRAN.CTL");
  EXPECT_GOLDEN("journal/demo_screen.txt", run_again("S"));
  EXPECT_EQ(platform.events, (std::vector<std::string>{"sleep 100", "run notepad C\\report.txt"}));
  // Every record listed: the journal total (zero, every entry balances) and
  // the journal's printed mark are stored.
  ControlRecord want(control);
  want.set_JRNLTOTAL(0);
  want.set_printed(kPrintedJournal);
  EXPECT_EQ(file("GLTRAN.CTL"), want.bytes());
  EXPECT_EQ(ctx.state().RPTDATE, "11/30/26");
}

TEST_F(JournalDemo, Printed) {
  EXPECT_GOLDEN("journal/demo_printed.txt", run_again("P"));
  // LPT1 and drv come from the fixture's printer_choice "x*LPT1:*drv*N", with the colon dropped.
  EXPECT_EQ(platform.events, (std::vector<std::string>{"sleep 100", "printer C\\report.txt",
                                                       "print C\\report.txt,LPT1,drv,/NP /80"}));
  EXPECT_EQ(ctx.state().RULE1, "\xc4");
  EXPECT_EQ(ctx.state().RULE2, "\xcd");
  EXPECT_EQ(ctx.state().PRTDEST, "P");
}

TEST_F(JournalDemo, ClosedPeriodListsItsOwnFileAndChangesNoControlRecord) {
  const std::string current = file("GLTRAN.CTL"), closed = file("GLTRAN10.ctl");
  ctx.state().RPTDATE = "103126";
  const std::string report = run_again("S");
  EXPECT_EQ(ctx.state().FISCALPER, 10);
  EXPECT_EQ(lines_of(report)[3], std::string(20, ' ') + "FOR THE PERIOD ENDING OCTOBER 31, 2026");
  // The search is case-sensitive and the heading spells OCTOBER in capitals, so that line cannot
  // satisfy it; the text has to come from elsewhere in the report.
  EXPECT_NE(report.find("Oct"), std::string::npos);
  EXPECT_EQ(report.find("Nov"), std::string::npos);
  EXPECT_EQ(file("GLTRAN.CTL"), current);
  EXPECT_EQ(file("GLTRAN10.ctl"), closed);
}

TEST_F(Journal, EntriesGroupAndCloseTheirJournal) {
  b.journal_description("CD", "CASH DISBURSEMENTS").journal_description("CR", "CASH RECEIPTS");
  b.transactions({
      tx("CD", "110326", "101", "Rent", "6100", 500),
      tx("CD", "110326", "101", "Rent\rpaid", "1010", -500),
      tx("CD", "110426", "102", "Phone", "6120", 45.5),
      tx("CD", "110426", "102", "Note on the bill", "*", 999.99),  // listed, never totalled
      tx("CD", "110426", "102", "Phone", "1010", -40),
      tx("CR", "110526", "R1", "Deposit", "1010", 1234567.89),
      tx("CR", "110526", "R1", "Deposit", "4010", -999999.99),
  });
  // Record 4 has account "*" and is a memo: entry 102 comes to 45.50 - 40.00 = 5.50 without its
  // 999.99, and CD counts 4 entries for five records. The closing line counts all 7 records, and
  // its total is 5.50 + 234,567.90 = 234,573.40. The debits are 500.00 + 45.50 + 1,234,567.89 =
  // 1,235,113.39. The carriage return in record 2's explanation is expected as a blank.
  const std::vector<std::string> want = {
      "\x1b-1" "CASH DISBURSEMENTS\x1b-0",
      detail(1, "11/03/26", "101", "Rent", "6100", "500.00"),
      detail(2, "11/03/26", "101", "Rent paid", "1010", "-500.00", "0.00"),
      detail(3, "11/04/26", "102", "Phone", "6120", "45.50"),
      detail(4, "11/04/26", "102", "Note on the bill", "*", "999.99"),
      detail(5, "11/04/26", "102", "Phone", "1010", "-40.00", "5.50"),
      at_columns({{69, "-----------"}}),
      at_columns({{1, "  JOURNAL -- CD   4 ENTRIES - TOTAL"}, {69, "       5.50"}}),
      kRule79,
      "\x1b-1" "CASH RECEIPTS\x1b-0",
      detail(6, "11/05/26", "R1", "Deposit", "1010", "1234567.89"),
      detail(7, "11/05/26", "R1", "Deposit", "4010", "-999,999.99", "234,567.90"),
      at_columns({{1, "  JOURNAL -- CR   2 ENTRIES - TOTAL"}, {68, "  234,567.90"}}),
      kRule79,
      at_columns({{5, "Total for all Journals  7 Entries "}, {68, "  234,573.40"}}),
      at_columns({{69, "-----------"}}),
      at_columns({{69, "\x1bj\x1e-----------\x1bj\x06"}}),
      "",
      at_columns({{55, "Tot Debits    Tot Credits"}}),
      at_columns({{55, std::string(25, '-')}}),
      at_columns({{5, "Current Postings - Records 1 to 7"}, {51, "  1,235,113.39   1,000,539.99"}}),
      at_columns({{52, "\x1bj\x10" + std::string(28, '=') + "\x1b" "F"}}),
  };
  EXPECT_EQ(body_of(run()), want);
}

TEST_F(Journal, EntrySplitByAPageBreakKeepsItsTotalOnItsLastLine) {
  // 56 lines to a page, the header's 8 among them. A title from the table
  // takes a line and the "JOURNAL " fallback does not, so the break falls
  // inside the sixteenth entry (records 46 to 48) with descriptions and
  // between entries without them.
  b.journal_description("GJ", "GENERAL JOURNAL");
  std::vector<TransactionSpec> ts;
  for (int k = 1; k <= 17; ++k) {
    const std::string ref = "E" + two_digits(k);
    ts.push_back(tx("GJ", "111026", ref, "Debit", "1000", 10));
    ts.push_back(tx("GJ", "111026", ref, "Debit", "1001", 5));
    ts.push_back(tx("GJ", "111026", ref, "Credit", "2000", -15));
  }
  b.transactions(ts).write();
  struct Case { bool descriptions; std::string last_on_first_page; std::string first_on_second_page; };
  // The header leaves 56 - 8 = 48 lines. A title from the table uses one, so 47 records fit and
  // record 48 opens page two; without it 48 records fit and record 49 does.
  const Case cases[] = {
      {true, detail(47, "11/10/26", "E16", "Debit", "1001", "5.00"),
       detail(48, "11/10/26", "E16", "Credit", "2000", "-15.00", "0.00")},
      {false, detail(48, "11/10/26", "E16", "Credit", "2000", "-15.00", "0.00"),
       detail(49, "11/10/26", "E17", "Debit", "1000", "10.00")},
  };
  for (const Case& c : cases) {
    // The order of the cases matters: this deletes the description file that the first case needs,
    // and nothing writes it again.
    if (!c.descriptions) std::filesystem::remove(dir_.file("C/QLJDESC"));
    const std::vector<std::string> lines = lines_of(run_again("S"));
    const auto feed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\f"); });
    ASSERT_NE(feed, lines.end()) << c.descriptions;
    // Page two repeats the ten header lines, so its first detail line is ten past the form feed.
    // Both asserts have to come before the iterator is moved and read.
    ASSERT_LT(feed + 10, lines.end()) << c.descriptions;
    EXPECT_EQ(lines[10], c.descriptions ? "\x1b-1GENERAL JOURNAL\x1b-0" : "\x1b-1JOURNAL GJ\x1b-0");
    EXPECT_EQ(*(feed - 1), c.last_on_first_page) << c.descriptions;
    EXPECT_EQ(*(feed + 10), c.first_on_second_page) << c.descriptions;
    // The form feed starts the page's first line and counts toward its TABs.
    EXPECT_EQ(*feed, "\f11/30/26" + std::string(24, ' ') + "TEST CLIENT" + std::string(28, ' ') + "Page 2");
  }
}

TEST_F(Journal, SortCodesOrderTheRecordRange) {
  b.journal_description("CD", "CASH DISBURSEMENTS");
  b.transactions({
      tx("GJ", "110126", "  9", "Zeta", "1000", 1),     // 1
      tx("CD", "110126", "5", "Alpha", "1000", 2),      // 2
      tx("SJ", "110126", " 30", "Mike", "1000", 3),     // 3
      tx("CD", "110126", "12", "Alpha", "1000", 4),     // 4
      tx("AP", "110126", "7", "Bravo", "1000", 5),      // 5
      tx("SJ", "110126", "  1", "Mike", "1000", 6),     // 6
      tx("CD", "110126", "12", "Echo", "1000", 7),      // 7
      tx("AP", "110126", "30", "Alpha", "1000", 8),     // 8
      tx("AA", "110126", "0", "Aaa", "1000", 9),        // 9
      tx("ZZ", "110126", "99", "Zzz", "1000", 10),      // 10
  });
  b.write();
  // The sort key letter is upper-cased; the tests that leave out journal
  // totals and titles ("E", "R") are not.
  struct Case { std::string sort; std::vector<int> order; int journal_lines; int titles; };
  // Under "N" records 3 to 8 run SJ, CD, AP, SJ, CD, AP and give six journal totals; "J" gathers
  // them into three. "R" compares the references as text, 1, 12, 12, 30, 30, 7, so "12" comes
  // before "7". Lower-case "e" sorts like "E" but still totals at each change of journal: CD, AP,
  // CD, SJ makes four.
  const Case cases[] = {
      {"N", {3, 4, 5, 6, 7, 8}, 6, 2},
      {"J", {5, 8, 4, 7, 3, 6}, 3, 1},
      {"j", {5, 8, 4, 7, 3, 6}, 3, 1},
      {"E", {4, 8, 5, 7, 3, 6}, 0, 0},
      {"e", {4, 8, 5, 7, 3, 6}, 4, 2},
      {"R", {6, 4, 7, 3, 8, 5}, 0, 0},   // references without their leading blanks
      {"X", {3, 4, 5, 6, 7, 8}, 6, 2},   // a code that names no key lists in file order
      {"", {3, 4, 5, 6, 7, 8}, 6, 2},
  };
  for (const Case& c : cases) {
    ctx.state().JRNLSORT = c.sort;
    ctx.state().RECFROM = "3";
    ctx.state().RECTO = "8";
    const std::string report = run_again("S");
    EXPECT_EQ(listed_records(report), c.order) << c.sort;
    const std::vector<std::string> lines = lines_of(report);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("  JOURNAL -- "); }),
              c.journal_lines) << c.sort;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l == "\x1b-1" "CASH DISBURSEMENTS\x1b-0"; }),
              c.titles) << c.sort;
    EXPECT_NE(report.find("Current Postings - Records 3 to 8"), std::string::npos) << c.sort;
  }
  EXPECT_EQ(ctx.state().JRNLSORT, "N");  // an empty sort code becomes "N"
}

// Records with equal keys keep file order across record numbers whose high
// byte differs (the record number is part of the sort key).
TEST_F(Journal, EqualKeysKeepFileOrderPastTheFirst255Records) {
  constexpr int kRecords = 600;
  std::vector<TransactionSpec> records;
  std::vector<int> expected;
  for (int r = 1; r <= kRecords; ++r) {
    // Odd records carry the greater journal, reference and explanation, so one expected order
    // serves all three sort codes: 2, 4 and on to 600, then 1, 3 and on to 599. Each half has 300
    // equal keys on both sides of record 255, where nothing but the record number can decide.
    const bool odd = r % 2 == 1;
    records.push_back(tx(odd ? "BB" : "AA", "110126", odd ? "2" : "1", odd ? "Bee" : "Aye", "1000", r));
  }
  for (int first : {2, 1})
    for (int r = first; r <= kRecords; r += 2) expected.push_back(r);
  b.transactions(records);
  b.write();
  for (const std::string sort : {"J", "E", "R"}) {
    ctx.state().JRNLSORT = sort;
    ctx.state().RECFROM = "1";
    ctx.state().RECTO = "0";
    EXPECT_EQ(listed_records(run_again("S")), expected) << sort;
  }
}

TEST_F(Journal, WithoutDescriptionsTheFirstRecordIsTitledUnderEverySort) {
  b.transactions({tx("CD", "110126", "1", "One", "1000", 1), tx("CR", "110126", "2", "Two", "1000", -1)});
  b.write();
  struct Case { std::string sort; std::vector<std::string> titles; };
  // No description was given, so the titles take the fallback form. Under "E" and "R" just the
  // first record gets one; the change from CD to CR at the second record brings no new title.
  const Case cases[] = {
      {"N", {"\x1b-1JOURNAL CD\x1b-0", "\x1b-1JOURNAL CR\x1b-0"}},
      {"E", {"\x1b-1JOURNAL CD\x1b-0"}},
      {"R", {"\x1b-1JOURNAL CD\x1b-0"}},
  };
  for (const Case& c : cases) {
    ctx.state().JRNLSORT = c.sort;
    std::vector<std::string> titles;
    for (const std::string& l : lines_of(run_again("S")))
      if (l.starts_with("\x1b-1")) titles.push_back(l);
    EXPECT_EQ(titles, c.titles) << c.sort;
  }
}

TEST_F(Journal, EarlierReportDateListsThatClosedPeriod) {
  // The current period is never touched: its file lists record "CURRENT".
  struct Case {
    std::string curdate;
    // Month and day of the fiscal year's end as one number. With 630 June is the twelfth period,
    // which the case of June 30 relies on.
    int16_t fyend;
    uint8_t periods;
    // 0 leaves the closed period to be worked out by the run, while 5 names it outright: the two
    // 13-period cases with the same report date list period 5 and period 10.
    int16_t priorper;
    std::string rptdate;
    int period;
    std::string period_line;
  };
  const Case cases[] = {
      {"113026", 1231, 12, 0, "093026", 9, "FOR THE PERIOD ENDING SEPTEMBER 30, 2026"},
      {"113026", 1231, 12, 0, "09/30/26", 9, "FOR THE PERIOD ENDING SEPTEMBER 30, 2026"},  // an earlier run's form
      {"013126", 1231, 12, 0, "113025", 11, "FOR THE PERIOD ENDING NOVEMBER 30, 2025"},
      {"083126", 630, 12, 0, "063026", 12, "FOR THE PERIOD ENDING JUNE 30, 2026"},
      {"113026", 1231, 13, 5, "093026", 5, "FOR THE PERIOD ENDING SEPTEMBER 30, 2026"},
      {"113026", 1231, 13, 0, "093026", 10, "FOR THE PERIOD ENDING SEPTEMBER 30, 2026"},
      // January 1 is period 0 of a 13-period year; the listed period is
      // still named by its own date, not by CURDATE.
      {"010127", 1231, 13, 0, "113026", 10, "FOR THE PERIOD ENDING NOVEMBER 30, 2026"},
  };
  for (const Case& c : cases) {
    // A directory of its own keeps the closed files of one case from being found by the next.
    TempDir other;
    ClientBuilder client(other.file("C"));
    client.profile({.name = "TEST CLIENT", .name2 = "Main Street", .line3 = "Line three", .line4 = "Line four",
                    .curdate = c.curdate, .fyend = c.fyend, .periods_code = c.periods});
    client.transactions({tx("GJ", c.curdate, "1", "CURRENT", "1000", 1)});
    client.control({.jrnltotal = 5, .printflags = "    P"});
    client.closed_period(c.period, {tx("GJ", "090126", "2", "CLOSED", "1000", 2), tx("GJ", "090126", "2", "CLOSED", "2000", -2)},
                         {.jrnltotal = 0, .printflags = ""});
    client.write();
    use_directory(other.path());
    const std::string current = file("GLTRAN.CTL");
    const std::string closed = file(closed_control_file_name(c.period));
    // Needed on every pass, because a run rewrites RPTDATE in its form with slashes.
    ctx.state().RPTDATE = c.rptdate;
    ctx.state().PRIORPER = c.priorper;
    const std::string report = run_again("S");
    const std::string label = c.rptdate + " / " + std::to_string(c.periods);
    EXPECT_EQ(listed_records(report), (std::vector<int>{1, 2})) << label;
    EXPECT_NE(report.find("CLOSED"), std::string::npos) << label;
    EXPECT_EQ(report.find("CURRENT"), std::string::npos) << label;
    ASSERT_GT(lines_of(report).size(), 3u) << label;
    EXPECT_EQ(trim(lines_of(report)[3]), c.period_line) << label;
    // A closed period's totals are not the current period's: no control
    // record changes.
    EXPECT_EQ(file("GLTRAN.CTL"), current) << label;
    EXPECT_EQ(file(closed_control_file_name(c.period)), closed) << label;
    EXPECT_EQ(ctx.state().CTLAMT, 5) << label << ": the current period's, read again at the end";
    // The file table is pointed back at the fixture's directory before "other" is destroyed at the
    // end of the pass, so it does not keep a path whose owner is gone.
    use_directory(dir_.path());
  }
}

TEST_F(Journal, ReportDateOfThisPeriodOrWithoutAMonthListsTheCurrentPeriod) {
  struct Case { std::string rptdate; CalendarDate today; std::string shown; };
  // CURDATE is November 30, 2026, so period 11 is the current one throughout. The report date
  // 093026 would select closed period 9 if the clock did not stand at September 30 in that case.
  const Case cases[] = {
      {"113026", {2026, 12, 21}, "11/30/26"},
      {"111526", {2026, 12, 21}, "11/15/26"},
      {"121526", {2026, 12, 21}, "12/15/26"},  // a later month is no earlier period
      {"093026", {2026, 9, 30}, "09/30/26"},   // nor is today's date
      {"", {2026, 12, 21}, "12/21/26"},        // blank: today, from the platform's clock
      {"xx0926", {2026, 12, 21}, "xx0926  "},  // no month, and no six-digit date to rewrite
  };
  b.transactions({tx("GJ", "113026", "1", "CURRENT", "1000", 1)});
  b.write();
  for (const Case& c : cases) {
    ctx.state().RPTDATE = c.rptdate;
    platform.today_date = c.today;
    const std::string report = run_again("S");
    EXPECT_NE(report.find("CURRENT"), std::string::npos) << c.rptdate;
    EXPECT_EQ(lines_of(report)[0].substr(0, 8), c.shown) << c.rptdate;
    EXPECT_EQ(ctx.state().FISCALPER, 11) << c.rptdate;
  }
}

TEST_F(Journal, MissingClosedPeriodEndsTheRunWithAMessage) {
  for (const bool empty_file : {false, true}) {
    b.transactions({tx("GJ", "113026", "1", "CURRENT", "1000", 1)});
    b.write();
    if (empty_file) put("GLTRAN09", "");
    platform.events.clear();
    const std::string control = file("GLTRAN.CTL");
    ctx.state().RPTDATE = "093026";
    EXPECT_EQ(run_again("S"), "") << empty_file;
    // The message is the sole event: the run ends before the sleep and the viewer that follow a
    // finished report.
    EXPECT_EQ(platform.events, std::vector<std::string>{"message [Ledgerly] No Transaction file for this prior period"})
        << empty_file;
    EXPECT_EQ(file("GLTRAN.CTL"), control);
    EXPECT_EQ(std::filesystem::exists(dir_.file("C/GLTRAN09")), empty_file);  // not created by the check
    // The report file was opened before the journal looked for the period's transactions, so this
    // early end has to close it as well.
    EXPECT_FALSE(ctx.files().is_open(15));
    EXPECT_EQ(ctx.state().FISCALPER, 9);
  }
}

// The lines after the double rule under the period's debit and credit
// totals: the prior-period bucket lines and their closing rule.
std::vector<std::string> bucket_lines(const std::string& report) {
  std::vector<std::string> lines = lines_of(report);
  const auto totals = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.starts_with("    Current Postings - Records "); });
  // The line after the totals is the double rule, so the buckets begin two lines on. The guard
  // covers a report without totals or with nothing after them, where totals + 2 would lie past the
  // end.
  if (totals == lines.end() || totals + 1 == lines.end()) return {};
  return {totals + 2, lines.end()};
}

TEST_F(Journal, PriorPeriodAdjustmentsAreCheckedPerBucket) {
  // The literal is split before the F because F is a hex digit and would otherwise be read as part
  // of the escape.
  const std::string closing_rule = at_columns({{55, std::string(25, '=') + "\x1b" "F"}});
  struct Case {
    const char* name;
    uint8_t periods;
    std::vector<TransactionSpec> records;
    std::vector<std::string> want;
    bool warning;
  };
  // With 12 periods the bucket is the month plus 12 for each year back: October 2026 is 10,
  // January 2025 is 13, and June 2025 would be 18 and so falls into the prior-year bucket 14. The
  // memo of 50 and the GJ record stay out of the sums. With 13 periods the ends lie 28 days apart,
  // November 2 and then October 5, so 100526 lands on the second; 112026 is in the current period
  // and gets no line. Buckets without records print nothing.
  const Case cases[] = {
      {"12 periods, balanced", 12,
       {tx("PADJ", "103126", "J1", "Fuel", "6310", 185), tx("PADJ", "103126", "J1", "Memo", "*", 50),
        tx("PADJ", "103126", "J1", "Fuel", "6300", -185), tx("PADJ", "013125", "J2", "Old", "1000", 20),
        tx("PADJ", "013125", "J2", "Old", "2000", -20), tx("PADJ", "063025", "J3", "Older", "1000", 7.5),
        tx("PADJ", "063025", "J3", "Older", "2000", -7.5), tx("GJ", "103126", "J4", "Not PADJ", "1000", 3)},
       {at_columns({{5, "Period ending 103126"}, {51, "        185.00         185.00"}}),
        at_columns({{5, "Period ending 013125"}, {51, "         20.00          20.00"}}),
        at_columns({{5, "Prior year, Period ending on or before:103125"}, {51, "          7.50           7.50"}}),
        closing_rule},
       false},
      {"12 periods, a cent out", 12,
       {tx("PADJ", "103126", "J1", "Fuel", "6310", 185), tx("PADJ", "103126", "J1", "Fuel", "6300", -185),
        tx("PADJ", "013125", "J2", "Old", "1000", 20), tx("PADJ", "013125", "J2", "Old", "2000", -20.01)},
       {at_columns({{5, "Period ending 103126"}, {51, "        185.00         185.00"}}),
        at_columns({{5, "Period ending 013125"}, {51, "         20.00          20.01"}}), closing_rule},
       true},
      {"13 periods", 13,
       {tx("PADJ", "100526", "J1", "Two back", "1000", 30), tx("PADJ", "100526", "J1", "Two back", "2000", -30),
        tx("PADJ", "010124", "J2", "Long ago", "1000", 1), tx("PADJ", "010124", "J2", "Long ago", "2000", -2),
        tx("PADJ", "112026", "J3", "This period", "1000", 5)},
       {at_columns({{5, "Period ending 100526"}, {51, "         30.00          30.00"}}),
        at_columns({{5, "Prior year, Period ending on or before:110225"}, {51, "          1.00           2.00"}}),
        closing_rule},
       true},
  };
  for (const Case& c : cases) {
    TempDir other;
    ClientBuilder client(other.file("C"));
    client.profile({.name = "TEST CLIENT", .curdate = "113026", .fyend = 1231, .periods_code = c.periods});
    client.transactions(c.records).write();
    use_directory(other.path());
    platform.events.clear();
    ctx.state().RPTDATE = "113026";
    EXPECT_EQ(bucket_lines(run_again("S")), c.want) << c.name;
    std::vector<std::string> events = {"sleep 100", "run notepad C\\report.txt"};
    // The warning comes ahead of the sleep and the viewer, and a bucket out of balance does not
    // stop the report from being shown.
    if (c.warning) events.insert(events.begin(), kWarningEvent);
    EXPECT_EQ(platform.events, events) << c.name;
    use_directory(dir_.path());
  }
}

TEST_F(Journal, DoubleRuleWidensWhenTheDebitsReachAMillion) {
  struct Case { double amount; std::string debits; std::string rule; };
  // The wide rule has three more signs and starts three columns further left, so both forms end in
  // the same column. It is already used for 999,999.99, before the printed debits gain a seventh
  // digit, but not yet for 999,999.49.
  const Case cases[] = {
      {1000000.00, "  1,000,000.00", at_columns({{52, "\x1bj\x10" + std::string(28, '=') + "\x1b" "F"}})},
      {999999.49, "    999,999.49", at_columns({{55, "\x1bj\x10" + std::string(25, '=') + "\x1b" "F"}})},
      // 999,999.99 is 1,000,000 whole units less one hundredth.
      {999999.99, "    999,999.99", at_columns({{52, "\x1bj\x10" + std::string(28, '=') + "\x1b" "F"}})},
  };
  for (const Case& c : cases) {
    // A new builder on the same directory drops the records described for the previous case.
    b = ClientBuilder(dir_.file(kClient));
    b.profile({.name = "TEST CLIENT", .curdate = "113026"});
    b.transactions({tx("GJ", "113026", "1", "Big", "1000", c.amount), tx("GJ", "113026", "1", "Big", "2000", -c.amount)});
    const std::vector<std::string> lines = lines_of(run());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              at_columns({{5, "Current Postings - Records 1 to 2"}, {51, c.debits + " " + c.debits}}))
        << c.amount;
    EXPECT_EQ(lines.back(), c.rule) << c.amount;
  }
}

class JournalControl : public Journal {
 protected:
  // The amounts add up to 10 - 4 + 1.25 = 7.25, which differs from the stored 77, so a write-back
  // shows. The other flags and the extra bytes have to survive it; the s suffix keeps the zero
  // byte among them from ending the string.
  JournalControl() {
    b.transactions({tx("GJ", "113026", "1", "One", "1000", 10), tx("GJ", "113026", "1", "Two", "2000", -4),
                    tx("GJ", "113026", "2", "Three", "3000", 1.25)});
    b.control({.jrnltotal = 77, .printflags = "AB CDEFGH", .extra = "\x01\x02\x00\xff"s});
  }
  // The control record as a listing of every record leaves it.
  static std::string marked(const std::string& before, double total) {
    ControlRecord r(before);
    r.set_JRNLTOTAL(total);
    r.set_printed(kPrintedJournal);
    return r.bytes();
  }
};

TEST_F(JournalControl, OnlyAListingOfEveryRecordStoresTheTotalAndTheMark) {
  b.write();
  struct Case { std::string from, to; bool every_record; };
  // "0" and an empty start both mean record 1, and an empty end, "0" and "3" all mean the last of
  // the three records. An end of 5 covers every record too but does not equal the count, so the
  // control file stays as it was.
  const Case cases[] = {
      {"1", "", true}, {"0", "3", true}, {"", "0", true},
      {"2", "", false}, {"1", "2", false},
      {"1", "5", false},  // past the end of the period
  };
  for (const Case& c : cases) {
    // Written afresh so that the total and mark stored by one case are gone when the next begins.
    b.write();
    const std::string before = file("GLTRAN.CTL");
    ctx.state().RECFROM = c.from;
    ctx.state().RECTO = c.to;
    run_again("S");
    EXPECT_EQ(file("GLTRAN.CTL"), c.every_record ? marked(before, 7.25) : before) << c.from << " to " << c.to;
    EXPECT_EQ(ctx.state().CTLAMT, 77) << "as read before the write-back";
  }
}

// Record 1 is written back whole whatever the range: a missing or short
// control file comes out as one 39-byte record.
TEST_F(JournalControl, MissingOrShortControlFileIsWrittenAsAWholeRecord) {
  struct Case { const char* name; std::optional<std::string> stored; std::string from; std::string want; };
  const std::string nuls(39, '\0');
  // 2 + 8 + 5 = 15 bytes, so the journal's mark, at index 14, falls on the final D. The 24 NULs
  // added below make up the 39 bytes.
  const std::string shortened = "\x00\x00" "ABCDEFGH" "AB CD"s;  // no records counted, 15 bytes
  const Case cases[] = {
      {"missing, every record", std::nullopt, "1", marked(nuls, 0)},
      {"missing, from 2", std::nullopt, "2", nuls},
      {"short, every record", shortened, "1", marked(shortened + std::string(24, '\0'), 0)},
      {"short, from 2", shortened, "2", shortened + std::string(24, '\0')},
  };
  for (const Case& c : cases) {
    b.write();
    if (c.stored) put("GLTRAN.CTL", *c.stored); else std::filesystem::remove(dir_.file("C/GLTRAN.CTL"));
    ctx.state().RECFROM = c.from;
    const std::string report = run_again("S");
    // The number of records comes from the control record, zero in all four cases, and not from
    // the transaction file, which still holds three.
    EXPECT_TRUE(listed_records(report).empty()) << c.name;
    EXPECT_EQ(file("GLTRAN.CTL"), c.want) << c.name;
  }
}

TEST_F(JournalControl, RecordsPastTheEndListAsNulLines) {
  // One past the three stored records. Record 4 is listed all the same, with its text fields as
  // NULs of full width and an amount of 0.00; it continues no earlier entry, so its line also
  // carries an entry total of 0.00.
  ctx.state().RECTO = "4";
  const std::vector<std::string> lines = lines_of(run());
  const std::string nul_line =
      detail(4, "\0\0/\0\0/\0\0"s, std::string(5, '\0'), std::string(25, '\0'), std::string(6, '\0'), "0.00", "0.00");
  EXPECT_NE(std::find(lines.begin(), lines.end(), nul_line), lines.end());
}

TEST_F(JournalControl, CollectionModeAppendsOneJournalBehindTheOther) {
  b.write();
  put("QLFS.DSK", "EARLIER\r\n");
  RunState& s = ctx.state();
  s.RPTDATE = "093026";  // the collection modes list the current period, every record
  s.RECFROM = "2";
  s.RECTO = "2";
  s.CANCELLED = 1;
  std::string mode = "PX";
  std::string id = kClient;
  // Called directly, without prepare_as_reportproc, because this mode writes to QLFS.DSK and must
  // leave no report.txt behind.
  PRNTJRNL(ctx, id, mode);
  // "EARLIER" and its line end are 9 bytes; what follows them is the journal alone.
  const std::string journal = file("QLFS.DSK").substr(9);
  EXPECT_TRUE(journal.starts_with("\x1bkB\x1bP\x1bl\x02\x1b\"y\r\n"));
  EXPECT_TRUE(journal.ends_with("\x1bj\x10" + std::string(25, '\xcd') + "\x1b" "F\r\n\f"));
  EXPECT_EQ(listed_records(journal), (std::vector<int>{1, 2, 3}));
  // The range 2 to 2 set above has been replaced by record 1 and the record count.
  EXPECT_EQ(s.RECFROM, "1");
  EXPECT_EQ(s.RECTO, "3");
  EXPECT_EQ(s.CANCELLED, 0);
  EXPECT_EQ(mode, "PX");

  PRNTJRNL(ctx, id, mode);
  // The second listing is the same text, so nothing the first run left in the state or the control
  // record shows in it, and it begins right after the first one's closing form feed.
  EXPECT_EQ(file("QLFS.DSK"), "EARLIER\r\n" + journal + journal);
  EXPECT_EQ(platform.events, (std::vector<std::string>{"sleep 100", "sleep 100"}));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("C/report.txt")));
  EXPECT_EQ(file("GLTRAN.CTL").substr(14, 1), "P");

  // "FJP" writes the same listing into a new report file and prints it.
  put("report.txt", "OLD CONTENTS");
  platform.events.clear();
  mode = "FJP";
  PRNTJRNL(ctx, id, mode);
  EXPECT_EQ(file("report.txt"), journal);
  EXPECT_EQ(platform.events, (std::vector<std::string>{"sleep 100", "printer C\\report.txt",
                                                       "print C\\report.txt,LPT1,drv,/NP /80"}));
}

TEST_F(JournalControl, OtherModesWriteThePrinterFormAndDeliverNothing) {
  const std::string report = run("Q");
  EXPECT_TRUE(report.starts_with("\x1bkB"));
  EXPECT_TRUE(report.ends_with("\f"));
  EXPECT_EQ(platform.events, std::vector<std::string>{"sleep 100"});
  EXPECT_EQ(ctx.state().PRTDEST, "Q");
}

TEST_F(Journal, RecordRangesAreBoundedToSixteenBits) {
  b.transactions({tx("GJ", "113026", "1", "One", "1000", 1), tx("GJ", "113026", "1", "Two", "2000", -1),
                  tx("GJ", "113026", "2", "Three", "3000", 0)});
  b.write();
  struct Case { std::string from, to; std::size_t count; int first, last; std::string summary; };
  // -5 is raised to 1, 2.5 becomes 2, and 70000 is cut to 32767, the largest signed 16-bit number;
  // that case lists the three stored records and then NUL lines for the rest. A start after the
  // end lists nothing but still prints its summary line.
  const Case cases[] = {
      {"-5", "3", 3, 1, 3, "Records 1 to 3"},
      {"2.5", "3", 2, 2, 3, "Records 2 to 3"},  // rounded half to even
      {"3", "2", 0, 0, 0, "Records 3 to 2"},
      {"1", "70000", 32767, 1, 32767, "Records 1 to 32767"},
  };
  for (const Case& c : cases) {
    ctx.state().RECFROM = c.from;
    ctx.state().RECTO = c.to;
    const std::string report = run_again("S");
    const std::vector<int> records = listed_records(report);
    // An assert, because front() and back() below must not be called on an empty list.
    ASSERT_EQ(records.size(), c.count) << c.from << " to " << c.to;
    if (c.count > 0) {
      EXPECT_EQ(records.front(), c.first);
      EXPECT_EQ(records.back(), c.last);
    }
    EXPECT_NE(report.find("Current Postings - " + c.summary), std::string::npos) << c.from << " to " << c.to;
    if (c.count == 32767) {
      // A five-digit number takes column 5, blank for shorter ones, and leaves the date in column
      // 7.
      EXPECT_NE(report.find("\r\n10000 \0\0/"s), std::string::npos);
    }
  }
}

TEST_F(Journal, DamagedRecordCountListsNothing) {
  b.transactions({tx("GJ", "113026", "1", "One", "1000", 1)});
  // A count of -1 gives an end of 0, so the range 1 to 0 is empty although one record is stored.
  b.control({.trancount = -1, .printflags = ""});
  b.write();
  const std::string before_run = file("GLTRAN.CTL");
  const std::string report = run_again("S");
  EXPECT_TRUE(listed_records(report).empty());
  EXPECT_NE(report.find("Current Postings - Records 1 to 0"), std::string::npos);
  EXPECT_EQ(file("GLTRAN.CTL"), before_run);  // a damaged count is never marked printed
}

}  // namespace
}  // namespace qlrpt
