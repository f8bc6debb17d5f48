/*
 * Drives write_output_file and WholeFile against real files, links, devices and pipes. A WholeFile
 * goes through open, then write or a library writing to path_for_writer, then commit; a regular
 * target keeps its old contents until commit succeeds, while a device is written in place and a
 * FIFO is written into. Most of the tests compare whole folder listings, so a temporary name left
 * behind fails them as surely as wrong contents do. Two tests fork, one to make a write fail under
 * a size limit and one to show that remove_temporaries acts only for the process that opened the
 * files.
 */
#include "core/output_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/temporary_files.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::FifoReader;
using testing::names_in;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// lstat looks at a link itself, where stat would report what it points to, so S_IFLNK can be seen.
// A path that cannot be examined gives 0, which equals none of the types compared here.
mode_t kind_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(WholeFile, ReplacesOrCreatesAFileAndLeavesNoTemporaryName) {
  TempDir dir;
  // The old contents are longer than the new, so a tail left by an overwrite without truncation
  // would show.
  write_file(dir.file("old.txt"), "an older, longer file\n");
  ::chmod(dir.file("old.txt").c_str(), 0640);
  std::string error;
  ASSERT_TRUE(write_output_file(dir.file("old.txt"), "new\n", error)) << error;
  ASSERT_TRUE(write_output_file(dir.file("fresh.txt"), "made\n", error)) << error;
  EXPECT_EQ(read_file(dir.file("old.txt")), "new\n");
  EXPECT_EQ(read_file(dir.file("fresh.txt")), "made\n");
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("old.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file's mode carries over";
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fresh.txt", "old.txt"}));
}

TEST(WholeFile, ALinkIsWrittenThroughAndStaysALink) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0755), 0);
  write_file(dir.file("elsewhere/real.txt"), "old\n");
  // A relative link target is resolved from the folder holding the link, so this leads to
  // elsewhere/real.txt under dir whatever the working directory is.
  ASSERT_EQ(::symlink("elsewhere/real.txt", dir.file("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("link.txt", dir.file("link2.txt").c_str()), 0);  // a chain, relative at each step
  // The target is absent but its folder exists, so writing through the link has to create none.txt
  // there.
  ASSERT_EQ(::symlink("elsewhere/none.txt", dir.file("dangling.txt").c_str()), 0);
  std::string error;
  ASSERT_TRUE(write_output_file(dir.file("link2.txt"), "through\n", error)) << error;
  ASSERT_TRUE(write_output_file(dir.file("dangling.txt"), "made\n", error)) << error;
  EXPECT_EQ(kind_of(dir.file("link.txt")), S_IFLNK);
  EXPECT_EQ(kind_of(dir.file("link2.txt")), S_IFLNK);
  EXPECT_EQ(kind_of(dir.file("dangling.txt")), S_IFLNK);
  EXPECT_EQ(read_file(dir.file("elsewhere/real.txt")), "through\n");
  EXPECT_EQ(read_file(dir.file("elsewhere/none.txt")), "made\n");
  EXPECT_EQ(names_in(dir.file("elsewhere")), (std::vector<std::string>{"none.txt", "real.txt"}));
}

TEST(WholeFile, ACharacterDeviceIsWrittenInPlace) {
  // Run as root, a rename would have replaced the device with a file.
  std::string error;
  ASSERT_TRUE(write_output_file("/dev/null", "gone\n", error)) << error;
  EXPECT_EQ(kind_of("/dev/null"), S_IFCHR);
  WholeFile full;
  // /dev/full opens normally and fails writes with ENOSPC. The test expects that failure to come
  // out of commit, not open.
  ASSERT_TRUE(full.open("/dev/full", error)) << error;
  EXPECT_TRUE(full.in_place());
  full.write("x");
  EXPECT_FALSE(full.commit(error));
  EXPECT_NE(error.find("/dev/full: No space left on device"), std::string::npos) << error;
  EXPECT_EQ(kind_of("/dev/full"), S_IFCHR);
}

TEST(WholeFile, AFifoIsWrittenIntoAlsoByALibraryThatWritesByName) {
  TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  // Opening a FIFO for writing waits until a reader has it open, so the reader must be set up
  // before the write starts.
  FifoReader streamed(fifo);
  EXPECT_TRUE(write_output_file(fifo, "streamed\n", error)) << error;
  EXPECT_EQ(streamed.join(), "streamed\n");
  FifoReader by_name(fifo);
  WholeFile file;
  ASSERT_TRUE(file.open(fifo, error)) << error;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes it
  // before commit runs.
  std::ofstream(file.path_for_writer(), std::ios::binary) << "by name\n";
  EXPECT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(by_name.join(), "by name\n");
  EXPECT_EQ(kind_of(fifo), S_IFIFO);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"pipe"});
}

TEST(WholeFile, RefusesWhatItCannotReplace) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
  // The link names itself, so following it never reaches a file and the system gives ELOOP.
  ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
  const struct {
    std::string target, error;
  } cases[] = {
      {dir.file("folder"), dir.file("folder") + ": is a folder"},
      {dir.file("no/such/x.txt"), dir.file("no/such") + ": no such folder"},
      {dir.file("loop"), dir.file("loop") + ": Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(write_output_file(c.target, "x", error)) << c.target;
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "loop"}));
}

TEST(WholeFile, AFailedWriteLeavesTheOldFileAndNoTemporaryName) {
  TempDir dir;
  write_file(dir.file("report.txt"), "old\n");
  // A child limited to a few bytes per file: the write fails half-way.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Passing the size limit raises SIGXFSZ, which kills the process by default; with it ignored,
    // the write fails with EFBIG and the error text can be checked.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    // 4096 bytes cannot fit a limit of 16. The verdict travels as the exit status, since a failed
    // expectation in the child would not reach the parent, and _exit skips destructors, so the
    // child does not tear down its copy of dir.
    const bool ok = write_output_file(dir.file("report.txt"), std::string(4096, 'x'), error);
    ::_exit(!ok && error == dir.file("report.txt") + ": File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(dir.file("report.txt")), "old\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report.txt"});
  // Not committed: the temporary file goes with its writer.
  {
    WholeFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("report.txt"), error)) << error;
    file.write("half");
  }
  EXPECT_EQ(read_file(dir.file("report.txt")), "old\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"report.txt"});
}

// The exit path's sweep: a temporary its owner never removed goes, a
// renamed file stays, and a forked child leaves its parent's alone.
TEST(TemporaryFiles, TheExitPathRemovesOnlyThisProcesssLeftovers) {
  TempDir dir;
  std::string error;
  WholeFile left, done;
  ASSERT_TRUE(left.open(dir.file("left.csv"), error)) << error;
  left.write("half");
  ASSERT_TRUE(done.open(dir.file("done.csv"), error)) << error;
  done.write("whole\n");
  ASSERT_TRUE(done.commit(error)) << error;
  // The two names are done.csv and the temporary of left; left.csv itself would appear only on
  // commit.
  ASSERT_EQ(names_in(dir.path()).size(), 2u);

  // The child starts with a copy of whatever the parent holds in memory about its temporaries, so
  // its sweep must tell whose they are.
  const pid_t child = ::fork();
  if (child == 0) {
    remove_temporaries();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(names_in(dir.path()).size(), 2u) << "a child removed its parent's temporary";

  // left is still uncommitted here, so the sweep has something to remove, and its destructor later
  // runs with the temporary already gone.
  remove_temporaries();
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"done.csv"});
  EXPECT_EQ(read_file(dir.file("done.csv")), "whole\n");
}

}  // namespace
}  // namespace qlrpt
