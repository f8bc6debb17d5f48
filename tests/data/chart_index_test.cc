#include "data/chart_index.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/host_text.h"
#include "data/chart_file.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::LibraryFixture;
using testing::write_file;

constexpr int kIndexFile = 4;

ChartIndex load(LibraryFixture& f, const std::string& bytes) {
  write_file(f.dir.file("COA.NDX"), bytes);
  f.ctx.files().open_records(kIndexFile, client_path(f.client(), kChartIndexFileName), kChartIndexRecordLength);
  ChartIndex index;
  index.load(f.ctx.files(), kIndexFile);
  return index;
}

// An index out of number order, with a number given twice, entries without
// a chart record and a byte above 127: a number is found at its first entry
// in index order, and number order keeps a number's entries in index order.
TEST(ChartIndex, FindsNumbersAtTheirFirstEntry) {
  LibraryFixture f;
  const std::vector<ChartIndexEntry> entries = {
      {"5000  ", 3}, {"1010  ", 1}, {"400   ", 0}, {"5000  ", 7}, {"2010  ", -2}, {"\xc4" "100  ", 9}, {"1010  ", 4},
  };
  const ChartIndex index = load(f, file_bytes(entries));
  ASSERT_EQ(index.size(), 7);

  struct Case {
    const char* number;
    RecordNumber found;   // entry, 0 for none
    std::size_t at_or_after;  // position in number order
  };
  // Number order: 1010 (2, 7), 2010 (5), 400 (3), 5000 (1, 4), \xc4100 (6).
  const Case cases[] = {
      {"1010", 2, 0},  {"1010  ", 2, 0}, {"5000", 1, 4}, {"400", 3, 3},    {"2010", 5, 2},
      {"\xc4" "100", 6, 6}, {"1000", 0, 0}, {"3000", 0, 3}, {"9", 0, 6}, {"\xff", 0, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.find(c.number), c.found) << c.number;
    EXPECT_EQ(index.at_or_after(c.number), c.at_or_after) << c.number;
  }
  const std::vector<RecordNumber> order = {2, 7, 5, 3, 1, 4, 6};
  for (std::size_t p = 0; p < order.size(); ++p) EXPECT_EQ(index.in_number_order(p), order[p]) << p;
  EXPECT_EQ(index.ACCTNO(4), "5000  ");
  EXPECT_EQ(index.COAREC(4), 7);
  EXPECT_EQ(index.COAREC(5), -2);
  // Looked up in any order, after the hint of an earlier look-up.
  EXPECT_EQ(index.find("5000"), 1);
  EXPECT_EQ(index.find("1010"), 2);
}

// A damaged index: a last entry cut short reads as zeros after its bytes,
// and no more than 32,767 entries are taken.
TEST(ChartIndex, ReadsADamagedIndexSafely) {
  {
    LibraryFixture f;
    // 12 bytes: one and a half entries, which the record count rounds to 2.
    const ChartIndex index = load(f, ChartIndexEntry("1010  ", 1).bytes() + "2010");
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index.ACCTNO(2), std::string_view("2010\0\0", 6));
    EXPECT_EQ(index.COAREC(2), 0);
    EXPECT_EQ(index.find("1010"), 1);
    EXPECT_EQ(index.find("2010"), 0);  // "2010" is "2010  ", not "2010" and two zeros
  }
  {
    LibraryFixture f;
    std::string bytes;
    for (int k = 0; k < 32770; ++k) bytes += ChartIndexEntry(number_digits(100000 + k), static_cast<int16_t>(k % 30000 + 1)).bytes();
    const ChartIndex index = load(f, bytes);
    EXPECT_EQ(index.size(), kMaxChartIndexEntries);
    EXPECT_EQ(index.find(number_digits(100000 + 32766)), 32767);
    EXPECT_EQ(index.find(number_digits(100000 + 32767)), 0);
  }
}

}  // namespace
}  // namespace qlrpt
