/*
 * Checks how a journal code and a sort letter become a report title, and whether that title is
 * marked as counted. Some tests build the table in memory with from_records; the others write
 * QLJDESC into a fresh client directory and read it with load. Both kinds then query title and
 * compare its result as text through shown. With records present a lookup can come back empty,
 * while without them a title made from the code takes over.
 */
#include "reports/transactions/journal_titles.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/client_builder.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using namespace std::literals;
using testing::LibraryFixture;
using testing::write_file;

std::string shown(const std::optional<JournalTitle>& t) {
  if (!t) return "<none>";
  return t->text + (t->counted ? "" : " <not counted>");
}

// An exact match is sought in the whole table first, so CD2 wins although CD stands earlier.
// Failing that, one final digit directly after the code is dropped: CD3 finds CD and PAD7 finds
// PAD. A letter (CDX) or a blank before the digit (CD 1) finds nothing.
TEST(JournalTitles, PicksTheTitleByCodeAndByTwoLetterPrefix) {
  const std::vector<JournalDescriptionRecord> table = {
      JournalDescriptionRecord("CD", "CASH DISBURSEMENTS"),
      JournalDescriptionRecord("SJ", "SALES JOURNAL"),
      JournalDescriptionRecord("SJ", "SECOND SALES"),  // the first of two equal codes wins
      JournalDescriptionRecord("PADJ", "PRIOR PERIOD ADJUST."),
      JournalDescriptionRecord("CD2", "SECOND BANK"),   // an exact code beats the CD prefix
      JournalDescriptionRecord("", "NO CODE"),          // an empty code matches nothing
      JournalDescriptionRecord("PAD", "THREE LETTERS"),
      JournalDescriptionRecord("GJ", ""),               // found, with an empty title
  };
  const JournalTitles titles = JournalTitles::from_records(table);
  struct Case { std::string_view jcode; std::string_view sort; std::string_view want; };
  const Case cases[] = {
      {"CD  ", "N", "CASH DISBURSEMENTS"},
      {"CD  ", "J", "CASH DISBURSEMENTS"},
      {"CD  ", "e", "CASH DISBURSEMENTS"},  // only "E" and "R" exactly look nothing up
      {"CD2 ", "N", "SECOND BANK"},
      {"CD3 ", "N", "CASH DISBURSEMENTS"},
      {"CD9 ", "N", "CASH DISBURSEMENTS"},
      {"CDX ", "N", "<none>"},
      {"C   ", "N", "<none>"},
      {"CD 1", "N", "<none>"},
      {"SJ  ", "N", "SALES JOURNAL"},
      {"PADJ", "N", "PRIOR PERIOD ADJUST."},
      {"PAD7", "N", "THREE LETTERS"},
      {"PA1 ", "N", "<none>"},
      {"GJ  ", "N", ""},
      {"    ", "N", "<none>"},
      {"\0\0\0\0"sv, "N", "<none>"},
      {"CD  ", "E", "<none>"},
      {"CD  ", "R", "<none>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown(titles.title(c.jcode, c.sort)), c.want) << "'" << c.jcode << "' sort " << c.sort;
}

TEST(JournalTitles, CodePaddedWithNulsMatchesTheCodePaddedWithBlanks) {
  // These are raw 24-byte records, a 4-byte code and a 20-byte title. The s suffix is needed
  // because a plain literal would end at its first NUL.
  const std::vector<JournalDescriptionRecord> table = {
      JournalDescriptionRecord("CR\0\0CASH RECEIPTS       "s),
      JournalDescriptionRecord("G\0J\0GAP IN THE CODE     "s),
  };
  const JournalTitles titles = JournalTitles::from_records(table);
  EXPECT_EQ(shown(titles.title("CR  ", "N")), "CASH RECEIPTS");
  EXPECT_EQ(shown(titles.title("CR4 ", "N")), "CASH RECEIPTS");
  // A NUL inside the code equals a blank too, not only the padding at its end.
  EXPECT_EQ(shown(titles.title("G J ", "N")), "GAP IN THE CODE");
}

TEST(JournalTitles, WithoutDescriptionsEveryJournalIsTitledByItsCodeUncounted) {
  const JournalTitles titles = JournalTitles::from_records({});
  struct Case { std::string_view jcode; std::string_view sort; std::string_view want; };
  // Unlike with a filled table, sorts E and R get a title here. A blank code trims to nothing,
  // leaving "JOURNAL " before the suffix, hence the two blanks.
  const Case cases[] = {
      {"CD  ", "N", "JOURNAL CD <not counted>"},
      {"PADJ", "J", "JOURNAL PADJ <not counted>"},
      {"CD  ", "E", "JOURNAL CD <not counted>"},
      {"CD  ", "R", "JOURNAL CD <not counted>"},
      {"    ", "N", "JOURNAL  <not counted>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown(titles.title(c.jcode, c.sort)), c.want) << "'" << c.jcode << "' sort " << c.sort;
}

TEST(JournalTitles, LoadsAtMostSixteenRecordsAndClosesTheFile) {
  LibraryFixture f;
  ClientBuilder b(f.client());
  for (int i = 1; i <= 18; ++i) b.journal_description("J" + std::to_string(i), "TITLE " + std::to_string(i));
  write_file(f.dir.file("QLJDESC"), b.files().at("QLJDESC"));
  const JournalTitles titles = JournalTitles::load(f.ctx, f.client(), 4);
  EXPECT_FALSE(f.ctx.files().is_open(4));
  // Record 16 must have been loaded: without it, J16 would drop its 6 and show TITLE 1.
  EXPECT_EQ(shown(titles.title("J16 ", "N")), "TITLE 16");
  EXPECT_EQ(shown(titles.title("J17 ", "N")), "TITLE 1");  // J1 + digit: the prefix rule, not record 17
  EXPECT_EQ(shown(titles.title("J18 ", "N")), "TITLE 1");
}

TEST(JournalTitles, MissingOrEmptyFileGivesTheFallback) {
  for (const bool empty_file : {false, true}) {
    LibraryFixture f;
    if (empty_file) write_file(f.dir.file("QLJDESC"), "");
    const JournalTitles titles = JournalTitles::load(f.ctx, f.client(), 4);
    EXPECT_EQ(shown(titles.title("SJ  ", "N")), "JOURNAL SJ <not counted>") << empty_file;
  }
}

TEST(JournalTitles, RecordCountIsTheFileLengthRoundedToWholeRecords) {
  // 36 bytes are one and a half records: rounded to 2, the second half a
  // record of zeros past its first 12 bytes.
  LibraryFixture f;
  write_file(f.dir.file("QLJDESC"), "AB  FIRST TITLE         CD  SECOND  "s);
  const JournalTitles titles = JournalTitles::load(f.ctx, f.client(), 4);
  EXPECT_EQ(shown(titles.title("AB  ", "N")), "FIRST TITLE");
  // The title keeps its 8 bytes from the file plus 12 NULs. Trailing NULs are not trimmed, so the
  // two blanks before them stay as well.
  EXPECT_EQ(shown(titles.title("CD  ", "N")), "SECOND  \0\0\0\0\0\0\0\0\0\0\0\0"s);
}

}  // namespace
}  // namespace qlrpt
