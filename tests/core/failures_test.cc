/*
 * Checks how a FileTable reports errors through the Failures object it is given: last() keeps the
 * number, and while a handler is armed the error is also thrown as HostError. Armed and Disarmed
 * act by scope, so the blocks decide which writes throw. The numbers are 52 for a file not open,
 * 53 for a missing directory and 55 for a number already in use.
 */
#include <gtest/gtest.h>

#include "core/file_table.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

TEST(Failures, WithoutAHandlerAFailingOperationHasNoEffect) {
  Failures failures;
  FileTable files(failures);
  files.write(15, "lost");
  EXPECT_EQ(failures.last(), 52);
  EXPECT_TRUE(files.record(4, 1).empty());  // a record of a file not open reads as zeros
  EXPECT_EQ(files.length(4), 0);
}

TEST(Failures, AnArmedHandlerGetsTheErrorNumber) {
  Failures failures;
  FileTable files(failures);
  {
    Failures::Armed handler(failures);
    try {
      files.write(15, "x");
      FAIL() << "no error reached the handler";
    } catch (const HostError& e) {
      EXPECT_EQ(e.number(), 52);
    }
    // Locals are destroyed in reverse order, so this goes before handler does, and nothing is
    // armed after the block.
    Failures::Disarmed report(failures);
    files.write(15, "x");  // a report's own failure does not reach the entry's handler
  }
  files.write(15, "x");
  EXPECT_FALSE(failures.armed());
}

TEST(Failures, OpeningAFileNumberTwiceKeepsTheFirstFile) {
  testing::TempDir dir;
  Failures failures;
  FileTable files(failures);
  files.open_output(15, dir.path() + "\\report.txt");
  files.open_append(15, dir.path() + "\\QLFS.DSK");
  EXPECT_EQ(failures.last(), 55);
  files.write(15, "kept");
  files.close_all();
  EXPECT_EQ(testing::read_file(dir.file("report.txt")), "kept");
  EXPECT_FALSE(testing::file_exists(dir.file("QLFS.DSK")));
}

TEST(Failures, AMissingDirectoryIsFileNotFound) {
  Failures failures;
  FileTable files(failures);
  files.open_records(4, "/nonexistent-ledgerly-dir\\GLTRAN.CTL", 39);
  EXPECT_EQ(failures.last(), 53);
  EXPECT_FALSE(files.is_open(4));
}

}  // namespace
}  // namespace qlrpt
