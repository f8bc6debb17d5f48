/*
 * Checks the lines that JournalPages writes at the top of a journal page and what writing them
 * leaves in the run state. HeaderRun fills that state, a test alters single fields of it, and
 * lines() then starts the pages on output file 15 and reads the finished file back. Fields
 * therefore have to be set before lines() is called, and what a run changes in the state can be
 * checked only after it.
 */
#include "reports/transactions/journal_header.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/run_context.h"
#include "core/rounding.h"
#include "tests/support/library_fixture.h"
#include "tests/support/report_lines.h"

namespace qlrpt {
namespace {

using testing::LibraryFixture;
using testing::read_file;

struct HeaderRun {
  LibraryFixture f;
  HeaderRun() {
    RunState& s = f.ctx.state();
    s.PRTDEST = "S";
    s.RULE1 = "-";
    s.RULE2 = "=";
    s.RPTDATE = "113026";
    s.CURDATE = "113026";
    s.CLIENTNAME = "HARBOUR HARDWARE" + std::string(19, ' ');
    s.CLIENTNAME2 = "Quay Street";
    s.CLIENTLINE3 = "Line three";
    s.CLIENTLINE4 = "Line four";
  }
  // The lines of `pages` page headers for the client identifier id.
  std::vector<std::string> lines(int pages = 1, std::string id = "C", bool closed = false) {
    // File 15 has to be open before the frame and the pages write to it, and it is closed again
    // before the report is read. The mode stays "S" here; the printer form is reached through
    // PRTDEST in the state.
    f.ctx.files().open_output(15, f.dir.file("report.txt"));
    std::string mode = "S";
    ReportFrame frame(f.ctx, id, mode);
    JournalPages p(frame, closed);
    for (int k = 0; k < pages; ++k) p.start_page();
    // A header counts as 8 lines of the page although the full screen form puts 10 lines of text
    // into the file.
    EXPECT_EQ(p.lines(), 8);
    f.ctx.files().close_all();
    return testing::lines_of(read_file(f.dir.file("report.txt")));
  }
};

TEST(JournalPageHeader, ScreenHeaderLines) {
  HeaderRun h;
  const std::string rule(79, '-');
  const std::vector<std::string> want = {
      "11/30/26" + std::string(23, ' ') + "HARBOUR HARDWARE" + std::string(25, ' ') + "Page 1",
      "ID:C" + std::string(29, ' ') + "Quay Street",
      "                       J O U R N A L    L I S T I N G",
      "                   FOR THE PERIOD ENDING NOVEMBER 30, 2026",
      rule,
      "\x1bj\x1e" + rule + "\x1bj\x06",
      "Rec.  Transact  Ref.  Explanation               Account  -Transact- -Reference-",
      "No.   --Date--  No.                             Number   ------- Amount -------",
      rule,
      "\x1bj\x1e" + rule + "\x1bj\x06",
  };
  EXPECT_EQ(h.lines(), want);
  EXPECT_EQ(h.f.ctx.state().RPTDATE, "11/30/26");
}

TEST(JournalPageHeader, PageTwelveStartsTheWordPageInColumn72) {
  HeaderRun h;
  const std::vector<std::string> lines = h.lines(12);
  // Twelve headers of ten lines make 120, so index 110 is the first line of page 12.
  ASSERT_EQ(lines.size(), 120u);
  // The form feed is a byte of the line: the name moves one column left.
  EXPECT_EQ(lines[110], "\f11/30/26" + std::string(22, ' ') + "HARBOUR HARDWARE" + std::string(24, ' ') + "Page 12");
}

TEST(JournalPageHeader, WithoutAllHeadingLinesTheTitleFollowsTheIdentifier) {
  struct Case { std::string line4; std::string id; std::vector<std::string> want; };
  const Case cases[] = {
      {"    ", "C", {"ID:C                   J O U R N A L    L I S T I N G"}},
      {"", "C:\\LEDGERLY\\CLIENTS\\0417", {"ID:C:\\LEDGERLY\\CLIENTS\\0417", std::string(23, ' ') + "J O U R N A L    L I S T I N G"}},
      // NULs of a missing record 2 are not blanks: the name line is written.
      {std::string(30, '\0'), "C", {"ID:C" + std::string(29, ' ') + "Quay Street", std::string(23, ' ') + "J O U R N A L    L I S T I N G"}},
  };
  for (const Case& c : cases) {
    HeaderRun h;
    h.f.ctx.state().CLIENTLINE4 = c.line4;
    const std::vector<std::string> lines = h.lines(1, c.id);
    // The date line is skipped, and just as many lines as the case names are compared. The title
    // starts in column 24: "ID:C" ends well before it, while the long identifier line has 27
    // characters and pushes the title to the next line.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + static_cast<long>(c.want.size())), c.want)
        << c.id;
  }
}

TEST(JournalPageHeader, PeriodLineNamesCurdateOrTheClosedPeriodsReportDate) {
  struct Case { std::string curdate, rptdate; bool closed; std::string want; };
  const Case cases[] = {
      {"033199", "033199", false, "FOR THE PERIOD ENDING MARCH 31, 1999"},
      {"063005", "063005", false, "FOR THE PERIOD ENDING JUNE 30, 2005"},
      {"113026", "093026", true, "FOR THE PERIOD ENDING SEPTEMBER 30, 2026"},
      {"113026", "09/30/26", true, "FOR THE PERIOD ENDING SEPTEMBER 30, 2026"},
  };
  for (const Case& c : cases) {
    HeaderRun h;
    h.f.ctx.state().CURDATE = c.curdate;
    h.f.ctx.state().RPTDATE = c.rptdate;
    const std::string line = h.lines(1, "C", c.closed)[3];
    // centre_column counts columns from 1, so the text has one blank fewer before it than the
    // column's number.
    EXPECT_EQ(line, std::string(static_cast<std::size_t>(centre_column(80, c.want.size()) - 1), ' ') + c.want)
        << c.curdate << " " << c.rptdate;
  }
}

TEST(JournalPageHeader, PrinterHeaderSetsUpThePageAndTheBoxRules) {
  HeaderRun h;
  h.f.ctx.state().PRTDEST = "P";
  // The printer set-up adds a line, so a page takes 11: index 5 is the first rule, and index 11
  // opens page two, with the form feed ahead of the set-up.
  const std::vector<std::string> lines = h.lines(2);
  EXPECT_EQ(lines[0], "\x1bkB\x1bP\x1bl\x02\x1b\"y");
  EXPECT_EQ(lines[5], std::string(79, '\xc4'));
  EXPECT_EQ(lines[11], "\f\x1bkB\x1bP\x1bl\x02\x1b\"y");
  EXPECT_EQ(h.f.ctx.state().RULE1, "\xc4");
  EXPECT_EQ(h.f.ctx.state().RULE2, "\xcd");
}

}  // namespace
}  // namespace qlrpt
