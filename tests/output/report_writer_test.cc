#include "output/report_writer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "output/printer_codes.h"
#include "core/rounding.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

class ReportWriterTest : public ::testing::Test {
 protected:
  std::string written() {
    files.close_all();
    return testing::read_file(dir.file("report.txt"));
  }
  testing::TempDir dir;
  Failures failures;
  FileTable files{failures};
};

TEST_F(ReportWriterTest, TabPadsEndsOrDoesNothing) {
  struct Case {
    std::size_t held;
    int column;
    std::string want;
  };
  const Case cases[] = {
      {3, 6, "xxx  "},
      {5, 6, "xxxxx"},                                    // already at column 6
      {40, 34, std::string(40, 'x') + "\r\n" + std::string(33, ' ')},
      {0, 1, ""},                                         // TAB(1) at the start of a line
      {2, 1, "xx\r\n"},                                   // TAB(1) anywhere else ends the line
  };
  for (const Case& c : cases) {
    files.open_output(15, dir.path() + "\\report.txt");
    ReportWriter w(files, 15);
    w.text(std::string(c.held, 'x')).tab(c.column);
    EXPECT_EQ(written(), c.want) << c.held << " then TAB(" << c.column << ")";
  }
}

TEST_F(ReportWriterTest, PrinterCodesCountTowardTheColumn) {
  files.open_output(15, dir.path() + "\\report.txt");
  ReportWriter w(files, 15);
  w.control(codes::kUnderlineOn).text("AB").tab(8).text("C").end_line();
  EXPECT_EQ(written(), "\x1b-1AB  C\r\n");
}

// Record numbers and dates written in place are the bytes of their texts.
TEST_F(ReportWriterTest, NumbersAndDatesInPlaceAreTheirTexts) {
  const std::pair<long long, std::size_t> numbers[] = {{0, 4}, {7, 4}, {123, 4}, {1234, 4}, {12345, 4}, {-7, 4},
                                                       {32767, 6}, {5, 0}, {99, 1}, {4, 25}};
  const std::string_view dates[] = {"113026", "0101", "12312026", ""};
  files.open_output(15, dir.path() + "\\report.txt");
  ReportWriter w(files, 15);
  std::string want;
  for (const auto& [n, width] : numbers) {
    w.right_aligned(n, width).text("|");
    want += number_right(n, width) + "|";
  }
  const std::pair<long long, std::size_t> padded[] = {{1, 4}, {9999, 4}, {32767, 4}, {0, 0}, {-12, 5}, {7, 22}};
  const char* const padded_want[] = {"   1", "9999", "32767", "0", "  -12", "                     7"};
  for (std::size_t i = 0; i < std::size(padded); ++i) {
    w.padded(padded[i].first, padded[i].second).text("|");
    want += std::string(padded_want[i]) + "|";
  }
  for (std::string_view d : dates) {
    w.slashed(d).text("|");
    want += slashed_date(d) + "|";
  }
  EXPECT_EQ(written(), want);
}

TEST_F(ReportWriterTest, WritesToAFileThatIsNotOpenAreLost) {
  ReportWriter w(files, 15);
  w.text("lost").end_line();
  EXPECT_EQ(failures.last(), 52);
  EXPECT_FALSE(testing::file_exists(dir.file("report.txt")));
}

// A report file that keeps no bytes (writes held back) is written nowhere:
// the file's length stays 0 whatever the writer is asked. A number with
// nothing open still fails, as in any run.
TEST_F(ReportWriterTest, AHeldBackReportFileIsWrittenNowhereButAClosedOneStillFails) {
  FileTable held{failures};
  held.hold_back_writes();
  const AmountMask mask = AmountMask::parse("###,###.##-");
  held.open_output(15, dir.path() + "\\report.txt");
  ReportWriter w(held, 15);
  w.text("Account").tab(20).amount(mask, -1234.5).end_line().centred("Title", 80);
  EXPECT_EQ(held.length(15), 0);
  EXPECT_EQ(failures.last(), 0);
  held.close(15);
  w.text("after the close");
  EXPECT_EQ(failures.last(), static_cast<int>(ErrorNumber::kBadFileNumber));
  EXPECT_FALSE(testing::file_exists(dir.file("report.txt")));
}

}  // namespace
}  // namespace qlrpt
