/*
 * Pins down the fixed-width byte layout of ChartRecord and ChartIndexEntry and the meanings read
 * from it. The tests fill a record through its setters or from raw bytes and read it back through
 * its getters; read_packed at stated positions catches a setter and getter that share a wrong
 * offset. Numbered amounts count from 1, and a slot outside the range reads as zero.
 */
#include "data/chart_file.h"

#include <string>

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

// The record starts as blanks, so nothing but the code given here can decide its kind.
ChartRecord with_code(std::string_view acctcode) {
  ChartRecord r(std::string(kChartRecordLength, ' '));
  r.set_ACCTCODE(acctcode);
  return r;
}

// H in position 1 makes a heading and R there a posting account; an R in position 12 also makes
// the record post. The match is case-sensitive, so "r" is neither.
TEST(ChartRecord, KindComesFromCodePositionsOneAndTwelve) {
  struct Case { std::string_view acctcode; bool heading; bool posting; };
  const Case cases[] = {
      {"H", true, false},
      {"R", false, true},
      {"H          R", true, true},  // a heading with position 12 "R" posts too
      {"X          R", false, true},
      {"X", false, false},
      {"r", false, false},
  };
  for (const Case& c : cases) {
    const ChartRecord r = with_code(c.acctcode);
    EXPECT_EQ(r.is_heading(), c.heading) << c.acctcode;
    EXPECT_EQ(r.is_posting_account(), c.posting) << c.acctcode;
  }
}

TEST(ChartRecord, AnEmptyViewReadsAsAZeroRecordOfNoKind) {
  const ChartRecord r{std::string_view()};
  EXPECT_EQ(r.ACCTNO(), std::string(6, '\0'));
  EXPECT_FALSE(r.is_heading());
  EXPECT_FALSE(r.is_posting_account());
  EXPECT_FALSE(r.is_deleted());
  EXPECT_EQ(r.BALFWD1(), 0);
  EXPECT_EQ(r.current_postings(), 0);
}

TEST(ChartRecord, DeletedMeansTheMarkerFollowedOnlyByBlanks) {
  ChartRecord r;
  r.set_ACCTDESC("***DELETED***");
  EXPECT_TRUE(r.is_deleted());
  r.set_ACCTDESC("***DELETED*** old cash");
  EXPECT_FALSE(r.is_deleted());
}

TEST(ChartRecord, WritersRoundTripEveryField) {
  ChartRecord r(std::string(kChartRecordLength, ' '));
  r.set_ACCTNO("1010");
  r.set_ACCTDESC("Petty cash");
  r.set_code_position(1, 'R');
  r.set_YTDFLAG("y");
  r.set_TAXCODE("L12A");
  // The slots get -0.5, -1.0 and -1.5, which add up to the -3.0 expected of current_postings.
  for (int k = 1; k <= kCurPostCount; ++k) r.set_CURPOST(k, -0.5 * k);
  for (int k = 1; k <= kBalFwdCount; ++k) r.set_BALFWD(k, 1000.01 * k);
  r.set_BALFWD(15, 99);  // no such slot: ignored, the record stays 213 bytes

  const ChartRecord back(r.bytes());
  EXPECT_EQ(back.bytes().size(), kChartRecordLength);
  EXPECT_EQ(back.ACCTNO(), "1010  ");
  EXPECT_EQ(back.ACCTDESC(), "Petty cash                    ");
  EXPECT_EQ(back.ACCTCODE().substr(0, 1), "R");
  EXPECT_EQ(back.YTDFLAG(), "y");
  EXPECT_EQ(back.TAXCODE(), "L12A    ");
  EXPECT_EQ(back.CURPOST1(), -0.5);
  EXPECT_EQ(back.CURPOST3(), -1.5);
  EXPECT_DOUBLE_EQ(back.current_postings(), -3.0);
  for (int k = 1; k <= kBalFwdCount; ++k) EXPECT_DOUBLE_EQ(back.BALFWD(k), 1000.01 * k) << k;
  EXPECT_EQ(back.BALFWD(0), 0);
  EXPECT_EQ(back.BALFWD(15), 0);
  // Packed amounts sit at 63 + 5(k-1) and 78 + 5(k-1).
  EXPECT_EQ(read_packed(back.bytes(), 73).cents(), -150);
  // CURPOST slot 3 lies at 63 + 10 = 73 and holds -1.5; BALFWD slot 14 lies at 78 + 65 = 143 and
  // holds 14000.14.
  EXPECT_EQ(read_packed(back.bytes(), 143).cents(), 1400014);
}

// The exact cents of a packed amount are what rounding its double gives,
// at the ends of its range and with hundredths the host never writes.
TEST(ChartRecord, ExactCentsAreTheRoundedAmounts) {
  // INT32_MAX whole units come to more than 200 billion cents, so the cents do not fit in 32 bits.
  const PackedAmount packed[] = {{0, 0},   {0, 1},   {-1, 99},  {-6, 75},     {12, 34},        {-1, 0},
                                 {0, 255}, {-1, 255}, {INT32_MAX, 99}, {INT32_MAX, 255}, {INT32_MIN, 0}, {INT32_MIN, 255}};
  for (const PackedAmount& p : packed) {
    ChartRecord rec;
    std::string bytes = rec.bytes();
    for (int k = 1; k <= 3; ++k) write_packed(bytes, kCurPostOffset + kPackedAmountSize * static_cast<std::size_t>(k - 1), p);
    write_packed(bytes, kBalFwdOffset, p);
    rec.assign(bytes);
    // Slots 0 and 4 do not exist; the two readers have to agree on them too.
    for (int k = 0; k <= 4; ++k)
      EXPECT_EQ(rec.CURPOST_cents(k).cents(), Cents::rounded(rec.CURPOST(k)).cents()) << p.whole << " " << int{p.hundredths} << " #" << k;
    EXPECT_EQ(rec.BALFWD_cents(1).cents(), Cents::rounded(rec.BALFWD1()).cents()) << p.whole << " " << int{p.hundredths};
    EXPECT_EQ(rec.BALFWD_cents(15).cents(), 0);
  }
}

TEST(ChartIndexEntry, HoldsAccountNumberAndSignedRecordNumber) {
  const ChartIndexEntry e("4000", -3);
  // -3 is 0xFFFD in 16 bits, stored low byte first as fd ff, after the number padded with blanks
  // to six characters.
  EXPECT_EQ(e.bytes(), std::string("4000  \xfd\xff", 8));
  EXPECT_EQ(ChartIndexEntry(e.bytes()).ACCTNO(), "4000  ");
  EXPECT_EQ(ChartIndexEntry(e.bytes()).COAREC(), -3);
}

}  // namespace
}  // namespace qlrpt
