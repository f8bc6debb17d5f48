#include "data/client_profile.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/client_builder.h"
#include "data/client_file.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using namespace std::string_literals;
using testing::file_exists;
using testing::LibraryFixture;
using testing::write_file;

// A client directory holding just the client file of profile p.
void write_client(const LibraryFixture& f, const ClientProfileSpec& p) {
  ClientBuilder b(f.client());
  b.profile(p);
  write_file(f.dir.file("CLIENT"), b.files().at("CLIENT"));
}

// A fresh fixture per call means nothing is left over from an earlier load, and the state is
// returned by value because the fixture ends here. Callers also get two checks with it: the client
// file is closed again, and no platform event was recorded.
RunState load(const ClientProfileSpec& p) {
  LibraryFixture f;
  write_client(f, p);
  LOADCLIENT(f.ctx, f.client());
  EXPECT_FALSE(f.ctx.files().is_open(kClientFileNumber));
  EXPECT_TRUE(f.platform.events.empty());
  return f.ctx.state();
}

TEST(LOADCLIENT, TakesTheProfileFromRecordsOneAndTwo) {
  const RunState s = load({.name = "Harbour Hardware",
                           .name2 = "Trading as H.H. Supplies",
                           .line3 = "12 Quay Street",
                           .line4 = "Portsmouth",
                           .curdate = "113026",
                           .fyend = 1231,
                           .firstinc = "400",
                           .ytdopt = "A"});
  EXPECT_EQ(s.CLIENTNAME, fixed("Harbour Hardware", 35));
  EXPECT_EQ(s.CLIENTNAME2, "Trading as H.H. Supplies");
  EXPECT_EQ(s.CLIENTLINE3, fixed("12 Quay Street", 35));
  EXPECT_EQ(s.CLIENTLINE4, fixed("Portsmouth", 30));
  EXPECT_EQ(s.CURDATE, "113026");
  EXPECT_EQ(s.FYEND, "1231");
  EXPECT_EQ(s.FIRSTINC, "400   ");
  EXPECT_EQ(s.PERIODSPERYEAR, 12);
  // November against a December year end: 11 - 12 = -1, plus 12 is 11.
  EXPECT_EQ(s.FISCALPER, 11);
  EXPECT_EQ(s.YTDOPT, "A");
}

TEST(LOADCLIENT, CollapsesRunsOfAmpersandsInTheName) {
  struct Case { std::string_view stored; std::string_view want; };
  const Case cases[] = {
      {"A && B", "A & B"}, {"A&&&&B", "A&B"}, {"&&&", "&"}, {"Smith & Jones", "Smith & Jones"},
      {"&&X&&", "&X&"},    {"No ampersands", "No ampersands"},
  };
  for (const Case& c : cases) {
    const std::string stored = fixed(c.stored, 35);
    std::string want(c.want);
    // Collapsing shortens the value without refilling it: "A && B" is stored with 29 blanks to
    // make 35, and the result is 5 + 29 = 34 characters.
    want += std::string(stored.size() - c.stored.size(), ' ');  // trailing blanks kept
    EXPECT_EQ(load({.name = std::string(c.stored)}).CLIENTNAME, want) << c.stored;
  }
}

// The year-end month is the first two characters of FYEND, and the period is the current month
// less that, plus 12 when the result is zero or less. With 0630, July gives 7 - 6 = 1 and June
// gives 0 + 12 = 12. The stored 12345 becomes 012345, read as month 1, so March gives 3 - 1 = 2.
TEST(LOADCLIENT, FiscalYearEndGetsALeadingZeroWhenShortOrFiveDigits) {
  struct Case { int16_t stored; std::string_view curdate; std::string_view fyend; int16_t fiscalper; };
  const Case cases[] = {
      {630, "073126", "0630", 1},  {630, "063026", "0630", 12}, {1231, "033126", "1231", 3},
      {1231, "123126", "1231", 12}, {930, "103126", "0930", 1},  {0, "033126", "00", 3},
      {12345, "033126", "012345", 2}, {32767, "113026", "032767", 8},
  };
  for (const Case& c : cases) {
    const RunState s = load({.curdate = std::string(c.curdate), .fyend = c.stored});
    EXPECT_EQ(s.FYEND, c.fyend) << c.stored;
    EXPECT_EQ(s.FISCALPER, c.fiscalper) << c.stored << " / " << c.curdate;
  }
}

TEST(LOADCLIENT, AnyPeriodsCodeButThirteenMeansTwelvePeriods) {
  struct Case { uint8_t code; int16_t periods; int16_t fiscalper; };
  // November 30 with a December 31 year end: month 11, or 28-day period 12.
  const Case cases[] = {{0, 12, 11}, {1, 12, 11}, {12, 12, 11}, {13, 13, 12}, {14, 12, 11}, {255, 12, 11}};
  // With code 13 the period comes from days: November 30 is 31 days before the year end, one full
  // block of 28, so 13 - 1 = 12.
  for (const Case& c : cases) {
    const RunState s = load({.curdate = "113026", .fyend = 1231, .periods_code = c.code});
    EXPECT_EQ(s.PERIODSPERYEAR, c.periods) << int{c.code};
    EXPECT_EQ(s.FISCALPER, c.fiscalper) << int{c.code};
  }
}

TEST(LOADCLIENT, AFileOfOneRecordGivesAZeroRecordTwo) {
  LibraryFixture f;
  ClientBuilder b(f.client());
  b.profile({.name = "One Record Ltd", .line4 = "not read", .periods_code = 13, .ytdopt = "A"});
  write_file(f.dir.file("CLIENT"), b.files().at("CLIENT").substr(0, kClientRecordLength));
  LOADCLIENT(f.ctx, f.client());
  const RunState& s = f.ctx.state();
  EXPECT_EQ(s.CLIENTNAME, fixed("One Record Ltd", 35));
  EXPECT_EQ(s.CLIENTLINE4, std::string(30, '\0'));
  EXPECT_EQ(s.PERIODSPERYEAR, 12);
  // The s suffix keeps the NUL; as a plain literal it would compare as an empty string.
  EXPECT_EQ(s.YTDOPT, "\0"s);
}

TEST(LOADCLIENT, AShortFileKeepsThePreviousClientsRecordOneValues) {
  LibraryFixture f;
  write_client(f, {.name = "First", .line3 = "Line 3", .curdate = "033126", .fyend = 630, .firstinc = "500"});
  LOADCLIENT(f.ctx, f.client());
  // A copy is needed, because the second load works on the same state.
  const RunState first = f.ctx.state();

  ClientBuilder b(f.client());
  b.profile({.name = "Second", .curdate = "123126", .fyend = 1231, .periods_code = 13});
  // This is one byte short of the 151 of a client record, so nothing of record 1 is taken although
  // nearly all of it is there.
  write_file(f.dir.file("CLIENT"), b.files().at("CLIENT").substr(0, 150));
  LOADCLIENT(f.ctx, f.client());
  const RunState& s = f.ctx.state();
  EXPECT_EQ(s.CLIENTNAME, first.CLIENTNAME);
  EXPECT_EQ(s.CLIENTLINE3, first.CLIENTLINE3);
  EXPECT_EQ(s.CURDATE, "033126");
  EXPECT_EQ(s.FYEND, "0630");
  EXPECT_EQ(s.FIRSTINC, "500   ");
  EXPECT_EQ(s.PERIODSPERYEAR, 12);  // record 2 is past the end: zeros
  // Worked out from the kept date and year end: 3 - 6 = -3, plus 12 is 9.
  EXPECT_EQ(s.FISCALPER, 9);
  EXPECT_EQ(s.CLIENTLINE4, std::string(30, '\0'));
}

TEST(LOADCLIENT, AMissingFileIsCreatedAndLeavesEmptyValuesOnTheFirstCall) {
  LibraryFixture f;
  LOADCLIENT(f.ctx, f.client());
  const RunState& s = f.ctx.state();
  EXPECT_TRUE(file_exists(f.dir.file("CLIENT")));
  EXPECT_EQ(s.CLIENTNAME, "");
  EXPECT_EQ(s.CURDATE, "");
  // A stored year end of 0 gives "00" in the table above; with no record read there is a single
  // "0".
  EXPECT_EQ(s.FYEND, "0");
  EXPECT_EQ(s.PERIODSPERYEAR, 12);
  EXPECT_EQ(s.FISCALPER, 12);  // 0 - 0, plus 12
  EXPECT_EQ(s.YTDOPT, "\0"s);
  EXPECT_TRUE(f.platform.events.empty());
}

TEST(LOADCLIENT, AClientFileThatCannotBeOpenedRaisesNothingAndKeepsRecordOneValues) {
  LibraryFixture f;
  f.ctx.state().CLIENTNAME = "kept";
  const Failures::Armed handler(f.ctx.failures());
  // The folder itself is missing, so unlike in the test before, the file cannot be created either.
  EXPECT_NO_THROW(LOADCLIENT(f.ctx, f.dir.file("no-such-dir")));
  EXPECT_EQ(f.ctx.state().CLIENTNAME, "kept");
  EXPECT_EQ(f.ctx.state().PERIODSPERYEAR, 12);
  EXPECT_EQ(f.ctx.state().CLIENTLINE4, std::string(30, '\0'));
  EXPECT_TRUE(f.platform.events.empty());
}

// The period is 13 less the whole blocks of 28 days from the date to the year end. December 4 is
// 27 days before December 31, so it stays in 13; December 3 is 28 days before and gives 12.
// January 1 is 364 days before, 13 blocks, and falls to 0. A date past a four-digit year end
// counts to the next one: July 1 against 0630 is again 364 days.
TEST(PERIOD13, CountsBackFromTheYearEndInBlocksOf28Days) {
  struct Case { std::string_view fyend; std::string_view date; int16_t want; };
  const Case cases[] = {
      {"1231", "123126", 13}, {"1231", "120426", 13}, {"1231", "120326", 12}, {"1231", "110626", 12},
      {"1231", "110526", 11}, {"1231", "010226", 1},  {"1231", "010126", 0},
      {"0630", "070126", 0},  {"0630", "070226", 1},  {"0630", "063026", 13},
      // A six-character year end keeps its own year: d can pass 364.
      {"123127", "010126", -13}, {"123125", "123126", 13},
      // d = 27.5 rounds to 28 before the division.
      {"1228", "12.526", 12},
      // Parts that are not numbers count as 0.
      {"1231", "xx0126", 0},
  };
  for (const Case& c : cases) {
    LibraryFixture f;
    f.ctx.state().FYEND = std::string(c.fyend);
    EXPECT_EQ(PERIOD13(f.ctx, c.date), c.want) << c.fyend << " / " << c.date;
    // PERIOD13 stores the period in the state as well as returning it.
    EXPECT_EQ(f.ctx.state().FISCALPER, c.want) << c.fyend << " / " << c.date;
  }
}

// A pass strips NULs from both ends, then blanks. Of NUL, blank, NUL, blank, A, the first pass
// takes the leading pair and the second pass the next; a further pair stays, as there is no third
// pass. NULs and blanks inside the text are left alone.
TEST(CLEANTEXT, StripsNulsThenBlanksFromBothEndsTwice) {
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"  \0A\0  "s, "A"},
      {"\0 \0 A"s, "A"},
      {"\0 \0 \0 A"s, "\0 A"s},  // a third alternation stays
      {"Plain text  ", "Plain text"},
      {"In side\0mid"s, "In side\0mid"s},
      {"", ""},
      {std::string(30, '\0'), ""},
  };
  for (const Case& c : cases) {
    // CLEANTEXT changes its argument as well as returning the result, so it is given a copy of the
    // table's string.
    std::string s = c.in;
    EXPECT_EQ(CLEANTEXT(s), c.want) << ::testing::PrintToString(c.in);
    EXPECT_EQ(s, c.want);
  }
}

}  // namespace
}  // namespace qlrpt
