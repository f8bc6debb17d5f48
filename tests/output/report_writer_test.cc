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
  // Closes before reading, which also frees number 15 for the next case's open_output.
  std::string written() {
    files.close_all();
    return testing::read_file(dir.file("report.txt"));
  }
  testing::TempDir dir;
  Failures failures;
  // Built from failures, so failures has to be declared before it.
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
  // The three bytes of the underline code count as columns: 3 + 2 letters put the next character
  // at column 6, so TAB(8) writes two blanks.
  w.control(codes::kUnderlineOn).text("AB").tab(8).text("C").end_line();
  EXPECT_EQ(written(), "\x1b-1AB  C\r\n");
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
