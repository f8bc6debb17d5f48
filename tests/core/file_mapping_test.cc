// Host file names through the file table: how the names of the client files
// map to this machine's files, and what short files read as.
#include <string>

#include <gtest/gtest.h>

#include "data/chart_file.h"
#include "data/period_files.h"
#include "core/library.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::LibraryFixture;
using testing::read_file;
using testing::write_file;

// Each case stores one byte under one spelling and opens it under another. Reading "K" back proves
// the existing file was found, since a newly created one would read as eight zeros.
TEST(FileMapping, HostNamesFindFilesWhateverTheirCaseOrTrailingDot) {
  struct Case { const char* on_disk; const char* host_name; };
  const Case cases[] = {
      {"GLCOA", "GLCOA."},       {"GLCOA.", "GLCOA"},        {"glcoa", "GLCOA."},
      {"gltran.ctl", "GLTRAN.CTL"}, {"GLTRAN03.ctl", "gltran03.CTL"}, {"Client", "CLIENT."},
  };
  for (const Case& c : cases) {
    LibraryFixture f;
    write_file(f.dir.file(c.on_disk), "K");
    f.lib.files().open_records(1, client_path(f.client(), c.host_name), 8);
    EXPECT_EQ(f.lib.files().record(1, 1), std::string("K\0\0\0\0\0\0\0", 8)) << c.on_disk << " / " << c.host_name;
    f.lib.files().close(1);
  }
}

TEST(FileMapping, AMissingFileIsCreatedEmptyUnderItsNameWithoutTheTrailingDot) {
  LibraryFixture f;
  f.lib.files().open_records(3, client_path(f.client(), kChartFileName), kChartRecordLength);
  EXPECT_EQ(f.lib.files().record_count(3), 0);
  // Reading a record that is not there returns zeros without making the file grow, so it is still
  // empty below.
  EXPECT_EQ(f.lib.files().record(3, 1), std::string(kChartRecordLength, '\0'));
  f.lib.files().close(3);
  EXPECT_TRUE(file_exists(f.dir.file("GLCOA")));
  EXPECT_FALSE(file_exists(f.dir.file("GLCOA.")));
  EXPECT_EQ(read_file(f.dir.file("GLCOA")), "");
}

TEST(FileMapping, RecordsPastTheEndReadAsZeros) {
  LibraryFixture f;
  write_file(f.dir.file("COA.NDX"), "ABCDEFGHIJ");  // one entry and two bytes
  FileTable& files = f.lib.files();
  files.open_records(4, client_path(f.client(), kChartIndexFileName), kChartIndexRecordLength);
  // Records count from 1, so record 2 starts at byte 8, finds only "IJ" and is filled up with six
  // zeros. Record 5 would start at byte 32, wholly past the end.
  EXPECT_EQ(files.record(4, 2), std::string("IJ\0\0\0\0\0\0", 8));
  EXPECT_EQ(files.record(4, 5), std::string(8, '\0'));
  const ChartIndexEntry past_end(files.record(4, 9));
  EXPECT_EQ(past_end.COAREC(), 0);
  files.close(4);
}

TEST(FileMapping, RecordCountRoundsToTheNearestWholeRecordHalvesToEven) {
  struct Case { std::size_t length; long long want; };
  // With 8-byte records, 12 bytes are 1.5 records and 20 are 2.5, and both give 2; 28 are 3.5 and
  // give 4. The count can therefore differ from the number of whole records: 30 bytes hold three
  // but count as 4, whose last record is partly zeros, while 20 bytes count as 2 and leave four
  // bytes out.
  const Case cases[] = {{0, 0}, {3, 0}, {4, 0}, {5, 1}, {8, 1}, {12, 2}, {20, 2}, {28, 4}, {30, 4}};
  for (const Case& c : cases) {
    LibraryFixture f;
    write_file(f.dir.file("COA.NDX"), std::string(c.length, 'x'));
    f.lib.files().open_records(4, client_path(f.client(), kChartIndexFileName), kChartIndexRecordLength);
    EXPECT_EQ(f.lib.files().record_count(4), c.want) << c.length << " bytes";
    f.lib.files().close(4);
  }
}

}  // namespace
}  // namespace qlrpt
