// The file table: how the host names of the client files map to this
// machine's files, what short files read as, and how text output is kept.
#include <string>

#include <gtest/gtest.h>

#include "data/chart_file.h"
#include "data/period_files.h"
#include "core/run_context.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::LibraryFixture;
using testing::read_file;
using testing::write_file;

TEST(FileMapping, HostNamesFindFilesWhateverTheirCaseOrTrailingDot) {
  struct Case { const char* on_disk; const char* host_name; };
  const Case cases[] = {
      {"GLCOA", "GLCOA."},       {"GLCOA.", "GLCOA"},        {"glcoa", "GLCOA."},
      {"gltran.ctl", "GLTRAN.CTL"}, {"GLTRAN03.ctl", "gltran03.CTL"}, {"Client", "CLIENT."},
  };
  for (const Case& c : cases) {
    LibraryFixture f;
    write_file(f.dir.file(c.on_disk), "K");
    f.ctx.files().open_records(1, client_path(f.client(), c.host_name), 8);
    EXPECT_EQ(f.ctx.files().record(1, 1), std::string("K\0\0\0\0\0\0\0", 8)) << c.on_disk << " / " << c.host_name;
    f.ctx.files().close(1);
  }
}

TEST(FileMapping, AMissingFileIsCreatedEmptyUnderItsNameWithoutTheTrailingDot) {
  LibraryFixture f;
  f.ctx.files().open_records(3, client_path(f.client(), kChartFileName), kChartRecordLength);
  EXPECT_EQ(f.ctx.files().record_count(3), 0);
  EXPECT_EQ(f.ctx.files().record(3, 1), std::string(kChartRecordLength, '\0'));
  f.ctx.files().close(3);
  EXPECT_TRUE(file_exists(f.dir.file("GLCOA")));
  EXPECT_FALSE(file_exists(f.dir.file("GLCOA.")));
  EXPECT_EQ(read_file(f.dir.file("GLCOA")), "");
}

TEST(FileMapping, RecordsPastTheEndReadAsZeros) {
  LibraryFixture f;
  write_file(f.dir.file("COA.NDX"), "ABCDEFGHIJ");  // one entry and two bytes
  FileTable& files = f.ctx.files();
  files.open_records(4, client_path(f.client(), kChartIndexFileName), kChartIndexRecordLength);
  EXPECT_EQ(files.record(4, 2), std::string("IJ\0\0\0\0\0\0", 8));
  EXPECT_EQ(files.record(4, 5), std::string(8, '\0'));
  const ChartIndexEntry past_end(files.record(4, 9));
  EXPECT_EQ(past_end.COAREC(), 0);
  files.close(4);
}

// Records are read in blocks of 64 KiB: a record that ends on a block's last
// byte, one that starts a block and one that straddles two read as the file
// has them, and so does the last whole record.
TEST(FileMapping, RecordsAtBlockEdgesReadAsTheFileHasThem) {
  struct Case { std::size_t length; long long n; };
  const Case cases[] = {{64, 1024}, {64, 1025}, {39, 1680}, {39, 1681}, {64, 2048}, {39, 3361}};
  LibraryFixture f;
  std::string bytes(64 * 2048, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i * 7 % 26);
  write_file(f.dir.file("GLTRAN"), bytes);
  for (const Case& c : cases) {
    FileTable& files = f.ctx.files();
    files.open_records(2, client_path(f.client(), "GLTRAN"), c.length);
    const std::size_t start = static_cast<std::size_t>(c.n - 1) * c.length;
    const std::string want = (bytes.substr(start, c.length) + std::string(c.length, '\0')).substr(0, c.length);
    files.record(2, 1);  // another block cached first
    EXPECT_EQ(files.record(2, c.n), want) << c.length << " x " << c.n;
    files.close(2);
  }
}

// A file read front to back hands the blocks it has passed on to the ones
// ahead: every record still reads as the file has it, forward, then back
// (which ends the handing on), then forward again, and a record written into
// a block that was handed on reads as written.
TEST(FileMapping, ReadingForwardThenBackReadsEveryRecordAsTheFileHasIt) {
  constexpr std::size_t kLength = 100;
  constexpr long long kRecords = 8000;  // a dozen blocks
  LibraryFixture f;
  std::string bytes(kLength * kRecords, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / kLength) % 26);
  write_file(f.dir.file("GLTRAN"), bytes);
  FileTable& files = f.ctx.files();
  files.open_records(2, client_path(f.client(), "GLTRAN"), kLength);
  const auto want = [&](long long n) { return bytes.substr(static_cast<std::size_t>(n - 1) * kLength, kLength); };
  for (long long n = 1; n <= kRecords; n += 3) ASSERT_EQ(files.record(2, n), want(n)) << "forward " << n;
  const std::string written(kLength, '#');
  files.write_record(2, 2, written);
  bytes.replace(kLength, kLength, written);
  for (long long n = kRecords; n >= 1; n -= 5) ASSERT_EQ(files.record(2, n), want(n)) << "back " << n;
  for (long long n = 1; n <= kRecords; ++n) ASSERT_EQ(files.record(2, n), want(n)) << "again " << n;
  files.close(2);
  EXPECT_EQ(read_file(f.dir.file("GLTRAN")), bytes);
}

// Records of two files read in turn, of a number closed and opened again on
// another file with another length, and of a block's last record before the
// file's end read as their own file has them.
TEST(FileMapping, RecordsOfFilesReadInTurnReadAsTheirOwnFileHasThem) {
  LibraryFixture f;
  const std::string a = "AAAAaaaaBBBBbbbbCCCCcc";  // five records of 4 and two bytes
  const std::string b = "0123456789";
  write_file(f.dir.file("GLTRAN"), a);
  write_file(f.dir.file("COA.NDX"), b);
  FileTable& files = f.ctx.files();
  files.open_records(2, client_path(f.client(), "GLTRAN"), 4);
  files.open_records(4, client_path(f.client(), "COA.NDX"), 3);
  struct Read { int number; long long n; std::string want; };
  const Read reads[] = {{2, 1, "AAAA"}, {4, 1, "012"}, {2, 2, "aaaa"}, {4, 3, "678"}, {2, 5, "CCCC"},
                        {2, 6, std::string("cc\0\0", 4)}, {4, 4, std::string("9\0\0", 3)}, {2, 7, std::string(4, '\0')}};
  for (const Read& r : reads) EXPECT_EQ(files.record(r.number, r.n), r.want) << r.number << " #" << r.n;
  files.close(2);
  files.open_records(2, client_path(f.client(), "COA.NDX"), 5);
  EXPECT_EQ(files.record(2, 1), "01234");
  EXPECT_EQ(files.record(2, 2), "56789");
  files.close_all();
}

TEST(FileMapping, RecordCountRoundsToTheNearestWholeRecordHalvesToEven) {
  struct Case { std::size_t length; long long want; };
  const Case cases[] = {{0, 0}, {3, 0}, {4, 0}, {5, 1}, {8, 1}, {12, 2}, {20, 2}, {28, 4}, {30, 4}};
  for (const Case& c : cases) {
    LibraryFixture f;
    write_file(f.dir.file("COA.NDX"), std::string(c.length, 'x'));
    f.ctx.files().open_records(4, client_path(f.client(), kChartIndexFileName), kChartIndexRecordLength);
    EXPECT_EQ(f.ctx.files().record_count(4), c.want) << c.length << " bytes";
    f.ctx.files().close(4);
  }
}

TEST(FileTable, AppendingContinuesAfterTheContents) {
  testing::TempDir dir;
  Failures failures;
  FileTable files(failures);
  for (const char* text : {"first\r\n", "second\r\n"}) {
    files.open_append(15, dir.path() + "\\QLFS.DSK");
    files.write(15, text);
    files.close(15);
  }
  EXPECT_EQ(testing::read_file(dir.file("QLFS.DSK")), "first\r\nsecond\r\n");
}

TEST(FileTable, TextPastTheBufferKeepsItsOrder) {
  // Pieces that fill the 1 MiB buffer several times, one piece larger than
  // the whole buffer and empty pieces, across two files written in turn.
  testing::TempDir dir;
  Failures failures;
  FileTable files(failures);
  files.open_output(15, dir.path() + "\\report.txt");
  files.open_output(16, dir.path() + "\\other.txt");
  std::string want, want_other;
  for (int i = 0; i < 3000; ++i) {
    const std::string piece(1 + i % 997, static_cast<char>('a' + i % 26));
    files.write(15, piece);
    want += piece;
    files.write(15, "");
    if (i == 1500) {
      const std::string big(3u << 20, 'Z');
      files.write(15, big);
      want += big;
    }
    if (i % 100 == 0) {
      files.write(16, piece);
      want_other += piece;
    }
  }
  EXPECT_EQ(files.length(15), static_cast<long long>(want.size()));
  files.close_all();
  EXPECT_EQ(failures.last(), 0);
  EXPECT_TRUE(testing::read_file(dir.file("report.txt")) == want);
  EXPECT_TRUE(testing::read_file(dir.file("other.txt")) == want_other);
}

// Writes held back (an export): records written read back, across blocks,
// after the blocks were handed on and after the file was closed and opened
// again; the files stay as they were and nothing is created.
TEST(FileTable, HeldBackWritesReadBackAndReachNoFile) {
  testing::TempDir dir;
  std::string bytes;
  for (int i = 0; i < 30000; ++i) bytes += "rec" + std::string(1, static_cast<char>('a' + i % 26)) + "......";  // 10 bytes each
  write_file(dir.file("DATA"), bytes);
  Failures failures;
  FileTable files(failures);
  files.hold_back_writes();
  const std::string data = dir.path() + "\\DATA", missing = dir.path() + "\\NEW";
  files.open_records(1, data, 10);
  struct Case { RecordNumber n; std::string bytes; };
  // Record 6554 straddles the first two blocks; 30005 lies past the end.
  const Case writes[] = {{2, "second...."}, {6554, "straddles."}, {30005, "grown....."}};
  for (const Case& w : writes) files.write_record(1, w.n, w.bytes);
  EXPECT_EQ(files.record_count(1), 30005);
  for (RecordNumber n = 1; n <= 30005; ++n) files.record(1, n);  // forward: blocks behind are handed on
  files.close(1);
  files.open_records(1, data, 10);
  for (const Case& w : writes) EXPECT_EQ(files.record(1, w.n), w.bytes) << w.n;
  EXPECT_EQ(files.record(1, 30004), std::string(10, '\0'));
  EXPECT_EQ(files.record(1, 3), bytes.substr(20, 10));
  files.sync(1);

  files.open_records(2, missing, 10);
  EXPECT_EQ(files.record_count(2), 0);
  files.write_record(2, 1, "only......");
  EXPECT_EQ(files.record(2, 1), "only......");
  files.open_output(3, dir.path() + "\\report.txt");
  files.open_append(4, dir.path() + "\\QLFS.DSK");
  files.write(3, "a line\r\n");
  files.write(3, std::string(3u << 20, 'x'));
  EXPECT_EQ(files.length(3), static_cast<long long>(8 + (3u << 20)));
  files.close_all();
  EXPECT_EQ(failures.last(), 0);
  EXPECT_EQ(read_file(dir.file("DATA")), bytes);
  for (const char* name : {"NEW", "report.txt", "QLFS.DSK"}) EXPECT_FALSE(file_exists(dir.file(name))) << name;
}

}  // namespace
}  // namespace qlrpt
