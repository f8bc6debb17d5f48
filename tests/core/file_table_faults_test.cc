// The file table under hostile names and a failing machine: paths that name
// no file, FIFOs and devices in a file's place, files shortened while they
// are read, writes that stop short.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_table.h"
#include "reports/transactions/ledger.h"
#include "tests/support/busy_client.h"
#include "tests/support/faults.h"
#include "tests/support/library_fixture.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::names_in;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// "CLIENT\GLCOA." NUL "x" once cut the path at the NUL and wrote the report
// over the chart; an empty client named the root directory.
TEST(HostileNames, APathWithANulOrAnEmptyClientOpensAndCreatesNothing) {
  TempDir dir;
  write_file(dir.file("GLCOA"), "chart");
  const std::string root_probe = "ledgerly-test-root-probe";
  ASSERT_FALSE(file_exists("/" + root_probe));
  const std::string paths[] = {
      dir.path() + "\\GLCOA." + std::string("\0x", 2) + "\\report.txt",
      dir.path() + "\\GLCOA" + std::string("\0", 1),
      std::string("\0", 1) + "\\" + root_probe,
      "\\" + root_probe,
      "",
  };
  for (const std::string& p : paths) {
    Failures failures;
    FileTable files(failures);
    files.open_records(3, p, 8);
    EXPECT_FALSE(files.is_open(3));
    EXPECT_EQ(failures.last(), 53);
    files.open_output(15, p);
    files.open_append(16, p);
    EXPECT_FALSE(files.is_open(15) || files.is_open(16));
    ASSERT_NE(files.output_failure(15), nullptr);
    EXPECT_EQ(files.output_failure(15)->reason, "No such file or directory");
    files.write(15, "report over the chart");
    files.close_all();
    EXPECT_TRUE(resolve_host_path(p).empty());
  }
  EXPECT_EQ(read_file(dir.file("GLCOA")), "chart");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"GLCOA"});
  EXPECT_FALSE(file_exists("/" + root_probe));
}

// A FIFO with no reader would have held the run forever; with a reader it
// would have taken the report. Devices are refused alike, and not emptied.
TEST(HostileNames, TextOutputsAreOnlyRegularFilesOrNewOnes) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("report.txt").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo(dir.file("QLFS.DSK").c_str(), 0666), 0);
  const int reader = ::open(dir.file("QLFS.DSK").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.file("ITAXSUM.DSK").c_str()), 0);
  struct Case { const char* name; bool append; const char* reason; };
  const Case cases[] = {
      {"report.txt", false, "No such device or address"},  // FIFO, no reader
      {"QLFS.DSK", true, "not a regular file"},             // FIFO with a reader
      {"ITAXSUM.DSK", false, "not a regular file"},         // a device through a link
  };
  for (const Case& c : cases) {
    Failures failures;
    FileTable files(failures);
    const std::string host = dir.path() + "\\" + c.name;
    if (c.append) files.open_append(15, host);
    else files.open_output(15, host);
    EXPECT_FALSE(files.is_open(15)) << c.name;
    EXPECT_EQ(failures.last(), 75) << c.name;
    ASSERT_NE(files.output_failure(15), nullptr) << c.name;
    EXPECT_EQ(files.output_failure(15)->path, dir.file(c.name));
    EXPECT_EQ(files.output_failure(15)->reason, c.reason) << c.name;
    files.open_records(4, host, 39);  // record files were refused already; now without waiting either
    EXPECT_FALSE(files.is_open(4)) << c.name;
  }
  ::close(reader);
}

TEST(FileTableFaults, AFileShortenedWhileItIsReadReadsZerosPastItsNewEnd) {
  TempDir dir;
  constexpr std::size_t kLength = 54;
  write_file(dir.file("GLTRAN"), std::string(300000, 'A'));
  Failures failures;
  FileTable files(failures);
  files.open_records(2, dir.path() + "\\GLTRAN", kLength);
  EXPECT_EQ(files.record(2, 1), std::string(kLength, 'A'));
  ASSERT_EQ(::truncate(dir.file("GLTRAN").c_str(), 100), 0);  // as another program would
  EXPECT_EQ(files.record(2, 5000), std::string(kLength, '\0'));  // past the new end, in a block not yet read
  EXPECT_EQ(files.record(2, 2000), std::string(kLength, '\0'));
  EXPECT_EQ(files.record(2, 2), std::string(46, 'A') + std::string(8, '\0'));  // straddles the new end
  EXPECT_EQ(files.record(2, 3), std::string(kLength, '\0'));
  files.close_all();
  EXPECT_EQ(failures.last(), 0);
}

TEST(FileTableFaults, OurOwnRecordWritesAreReadBack) {
  TempDir dir;
  write_file(dir.file("GLTRAN.CTL"), std::string(200000, 'x'));
  Failures failures;
  FileTable files(failures);
  files.open_records(4, dir.path() + "\\GLTRAN.CTL", 39);
  EXPECT_EQ(files.record(4, 1680), std::string(39, 'x'));  // the record straddles two blocks
  files.write_record(4, 1680, std::string(39, 'y'));
  files.write_record(4, 9000, "new");
  files.sync(4);
  EXPECT_EQ(files.record(4, 1680), std::string(39, 'y'));
  EXPECT_EQ(files.record(4, 9000), "new" + std::string(36, '\0'));
  EXPECT_EQ(files.record_count(4), 9000);
  files.close_all();
  EXPECT_EQ(read_file(dir.file("GLTRAN.CTL")).substr(1679 * 39, 39), std::string(39, 'y'));
}

// A write that stops short (a full disk, a quota, a file size limit) is the
// output's first failure; what follows is not written, and the failure
// stays after the close until it is taken or the number is opened again.
TEST(FileTableFaults, AShortWriteIsKeptAsTheOutputsFirstFailure) {
  TempDir dir;
  Failures failures;
  FileTable files(failures);
  const std::string host = dir.path() + "\\report.txt";
  files.open_output(15, host);
  {
    testing::FileSizeLimit limit(4096);
    for (int k = 0; k < 40000; ++k) files.write(15, "a line of a report that will not fit\r\n");
    files.close_all();
  }
  EXPECT_EQ(failures.last(), 75);
  ASSERT_NE(files.output_failure(15), nullptr);
  EXPECT_EQ(files.output_failure(15)->path, dir.file("report.txt"));
  EXPECT_EQ(files.output_failure(15)->reason, "File too large");
  EXPECT_LE(read_file(dir.file("report.txt")).size(), 4096u);
  EXPECT_TRUE(files.take_output_failure(15).has_value());
  EXPECT_EQ(files.output_failure(15), nullptr);

  // A failure at the close, when the buffered bytes first reach the file.
  files.open_output(15, host);
  files.write(15, "pending");
  {
    testing::FileSizeLimit limit(0);
    files.close(15);
  }
  ASSERT_NE(files.output_failure(15), nullptr);
  files.open_output(15, host);
  EXPECT_EQ(files.output_failure(15), nullptr);
  files.close_all();
}

}  // namespace
}  // namespace qlrpt

namespace qlrpt {
namespace {

// Another workstation empties and refills GLTRAN (a period close) while
// ledgers run in this process: with records mapped, this killed the process
// with SIGBUS. Every run now finishes its report.
TEST(FileTableFaults, ReportsSurviveTheirFilesShortenedByAnotherProcess) {
  testing::LibraryFixture f;
  testing::write_busy_client(f.client(), 8000);
  const std::string path = f.dir.file("GLTRAN");
  const std::string whole = read_file(path);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls here: shorten to a random length, then restore.
    unsigned seed = 7;
    for (;;) {
      seed = seed * 1103515245u + 12345u;
      if (::truncate(path.c_str(), static_cast<off_t>(seed % whole.size())) != 0) ::_exit(1);
      ::usleep(200);
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0 || ::pwrite(fd, whole.data(), whole.size(), 0) != static_cast<ssize_t>(whole.size())) ::_exit(1);
      ::close(fd);
      ::usleep(200);
    }
  }
  for (int run = 0; run < 30; ++run) {
    testing::prepare_as_reportproc(f.ctx, f.client(), "LEDG", "X");
    std::string id = f.client(), mode = "X";
    int16_t option = 0;
    PRINTLEDGER(f.ctx, id, mode, option);
    EXPECT_NE(read_file(f.dir.file("report.txt")).find("Total Current Month Postings"), std::string::npos) << "run " << run;
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the shortening process stopped by itself";
}

}  // namespace
}  // namespace qlrpt
