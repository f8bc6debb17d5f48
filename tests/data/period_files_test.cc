/*
 * Tests the general ledger transaction and control records and the names of closed-period files.
 * The record tests set fields, take the bytes and read them back, while the control tests put a
 * file in a fixture's client directory, run one call, then compare the run state or the whole
 * file. Flag position p is byte 9 + p of the 39-byte control record, so positions 1 to 25 fill
 * offsets 10 to 34.
 */
#include "data/period_files.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using namespace std::string_literals;
using testing::file_exists;
using testing::LibraryFixture;
using testing::read_file;
using testing::write_file;

// Short text comes back padded with blanks to its field width, and the carriage return inside EXPL
// counts as an ordinary character: 18 characters plus 7 blanks make 25. The amount is a multiple
// of 0.25, so exact comparison holds.
TEST(TransactionRecord, WritersRoundTripEveryField) {
  TransactionRecord t;
  t.set_JCODE("CD");
  t.set_TDATE("110326");
  t.set_REF("1042");
  t.set_EXPL("Rent for November\r");
  t.set_ACCTNO("6100");
  t.set_AMOUNT(-1500.25);
  const TransactionRecord back(t.bytes());
  EXPECT_EQ(back.JCODE(), "CD  ");
  EXPECT_EQ(back.TDATE(), "110326");
  EXPECT_EQ(back.REF(), "1042 ");
  EXPECT_EQ(back.EXPL(), "Rent for November\r       ");
  EXPECT_EQ(back.ACCTNO(), "6100  ");
  EXPECT_EQ(back.AMOUNT(), -1500.25);
  EXPECT_EQ(back.bytes().size(), kTransactionRecordLength);
}

// Blanks on either side of the star are ignored, but a second character or an empty account makes
// it an ordinary line.
TEST(TransactionRecord, MemoLineIsAnAccountOfAStarAlone) {
  struct Case { std::string_view acctno; bool memo; };
  const Case cases[] = {{"*", true}, {"*     ", true}, {"  *   ", true}, {"**", false}, {"*1", false}, {"", false}};
  for (const Case& c : cases) {
    TransactionRecord t;
    t.set_ACCTNO(c.acctno);
    EXPECT_EQ(t.is_memo(), c.memo) << '"' << c.acctno << '"';
  }
}

TEST(PeriodFiles, ClosedPeriodNamesCarryTwoDigits) {
  EXPECT_EQ(closed_transaction_file_name(3), "GLTRAN03");
  EXPECT_EQ(closed_control_file_name(3), "GLTRAN03.ctl");
  EXPECT_EQ(closed_transaction_file_name(13), "GLTRAN13");
  EXPECT_EQ(closed_control_file_name(12), "GLTRAN12.ctl");
}

// Callers must pass at least four bytes in extra, since a shorter one would shrink the record
// below its length.
std::string control_bytes(int16_t count, double total, std::string_view flags, std::string_view extra) {
  ControlRecord r;
  r.set_TRANCOUNT(count);
  r.set_JRNLTOTAL(total);
  r.set_PRINTFLAGS(flags);
  std::string b = r.bytes();
  b.replace(35, 4, extra.substr(0, 4));
  return b;
}

TEST(ControlRecord, ReadLoadsJournalTotalAndExtraIntoTheRunState) {
  LibraryFixture f;
  // The s suffix keeps the NUL in the last four bytes; a plain literal would end there. The fifth
  // flag character is position 5.
  write_file(f.dir.file("GLTRAN05.ctl"), control_bytes(17, -12.5, "    P", "\x01\x00\xff\x7f"s));
  const ControlRecord r = read_control(f.ctx, 4, client_path(f.client(), closed_control_file_name(5)));
  EXPECT_EQ(r.TRANCOUNT(), 17);
  EXPECT_TRUE(r.is_printed(5));
  EXPECT_FALSE(r.is_printed(4));
  EXPECT_EQ(f.ctx.state().CTLAMT, -12.5);
  EXPECT_EQ(f.ctx.state().CTLVAL4, "\x01\x00\xff\x7f"s);
  EXPECT_FALSE(f.ctx.files().is_open(4));
}

TEST(ControlRecord, MarkPrintedSetsOnePositionAndKeepsEveryOtherByte) {
  const std::string blank = control_bytes(9, 250.75, "", "\x00\x01\x02\x03"s);
  struct Case {
    const char* name;
    std::string before;  // file contents; "missing" leaves the file out
    bool missing;
    int position;
    std::string want;
  };
  // Offset 10 + 4 is position 5, the journal's flag.
  std::string journal = blank;
  journal[10 + 4] = 'P';
  std::string journal_then_tb = journal;
  journal_then_tb[10 + 7] = 'P';
  // A missing file reads as zeros, so the new record holds NULs, not blanks, around its one flag.
  std::string from_missing(kControlRecordLength, '\0');
  from_missing[10 + 2] = 'P';
  std::string short_file = blank.substr(0, 20);
  // The 20 bytes present stay and 19 NULs complete the record to 39.
  std::string short_marked = blank.substr(0, 20) + std::string(19, '\0');
  short_marked[10 + 3] = 'P';
  std::string with_record2 = blank + "SECOND RECORD";
  // Only the first 39 bytes are rewritten, so whatever follows them must survive.
  std::string with_record2_marked = with_record2;
  with_record2_marked[10 + 1] = 'P';
  const Case cases[] = {
      {"blank flags, journal", blank, false, kPrintedJournal, journal},
      {"journal then trial balance", journal, false, kPrintedTrialBalance, journal_then_tb},
      {"missing file", "", true, kPrintedStatements, from_missing},
      {"short file", short_file, false, kPrintedLedger, short_marked},
      {"bytes after record 1", with_record2, false, kPrintedGrossProfit, with_record2_marked},
      {"position 0 rewrites as read", blank, false, 0, blank},
      {"position 26 rewrites as read", blank, false, 26, blank},
  };
  for (const Case& c : cases) {
    LibraryFixture f;
    if (!c.missing) write_file(f.dir.file("GLTRAN.CTL"), c.before);
    mark_printed(f.ctx, f.client(), c.position);
    EXPECT_EQ(read_file(f.dir.file("GLTRAN.CTL")), c.want) << c.name;
    EXPECT_FALSE(f.ctx.files().is_open(kControlUpdateFileNumber)) << c.name;
  }
}

// The run state keeps the total as read, 10.0, although the file now holds -0.01. The journal flag
// was already set, so only the total changes.
TEST(ControlRecord, MarkPrintedReplacesTheJournalTotalWhenGivenAndLoadsTheValuesAsRead) {
  LibraryFixture f;
  write_file(f.dir.file("gltran.ctl"), control_bytes(4, 10.0, "   PP", "ABCD"));
  mark_printed(f.ctx, f.client(), kPrintedJournal, -0.01);
  EXPECT_EQ(f.ctx.state().CTLAMT, 10.0);
  EXPECT_EQ(f.ctx.state().CTLVAL4, "ABCD");
  EXPECT_EQ(read_file(f.dir.file("gltran.ctl")), control_bytes(4, -0.01, "   PP", "ABCD"));
  // The lower-case file was updated in place, with no second file created beside it.
  EXPECT_FALSE(file_exists(f.dir.file("GLTRAN.CTL")));
}

TEST(ControlRecord, RewriteLetsTheCallerDecideFromTheRecordAsRead) {
  LibraryFixture f;
  write_file(f.dir.file("GLTRAN.CTL"), control_bytes(12, 0, "", "    "));
  // The callback runs between the read and the write; the flag is set only if it sees the stored
  // count of 12.
  const ControlRecord written = rewrite_control(f.ctx, f.client(), [](ControlRecord& r) {
    if (r.TRANCOUNT() == 12) r.set_printed(kPrintedJournal);
  });
  EXPECT_TRUE(written.is_printed(kPrintedJournal));
  EXPECT_EQ(read_file(f.dir.file("GLTRAN.CTL")), written.bytes());
}

}  // namespace
}  // namespace qlrpt
