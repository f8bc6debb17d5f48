#include "data/ytd_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/client_builder.h"
#include "core/host_error.h"
#include "reports/transactions/ledger.h"
#include "tests/support/busy_client.h"
#include "tests/support/faults.h"
#include "tests/support/library_fixture.h"
#include "tests/support/process.h"

namespace qlrpt {
namespace {

using namespace std::string_literals;
using testing::file_exists;
using testing::read_file;
using testing::write_file;

const std::string kOldDetail = "contents of an earlier ledger run";

// Period 11 of a client whose listing order differs from the file order:
// 1010 (records 1 and 5), 2010 (record 3), 3010 (record 2); record 4 is a
// memo. 1010 is flagged "Y", 2010 "y", 3010 not at all. Record 3's
// explanation carries a carriage return and bytes above 127, which the
// detail must keep as they are.
class YtdDetail : public ::testing::Test, public testing::LibraryFixture {
 protected:
  void write_client(std::string ytdopt, bool flags = true) {
    ClientBuilder b(client());
    b.profile({.name = "X", .curdate = "113026", .ytdopt = std::move(ytdopt)});
    b.account({.number = "1010", .description = "Cash", .ytd_flag = flags ? "Y" : ""})
        .account({.number = "2010", .description = "Payables", .ytd_flag = flags ? "y" : "N"})
        .account({.number = "3010", .description = "Capital"})
        .transactions({{.jcode = "CR", .date = "110226", .ref = "1", .expl = "First", .account = "1010", .amount = 10},
                       {.jcode = "GJ", .date = "110326", .ref = "2", .expl = "Second", .account = "3010", .amount = -4},
                       {.jcode = "PJ", .date = "110426", .ref = "3", .expl = "Third\r\xe9\xff", .account = "2010", .amount = -6},
                       {.jcode = "GJ", .date = "110526", .ref = "4", .expl = "A memo", .account = "*"},
                       {.jcode = "CR", .date = "110626", .ref = "5", .expl = "Fifth", .account = "1010", .amount = 0}})
        .raw_file("YTD11.fil", kOldDetail)
        .raw_file("YTD10.fil", "period ten")
        .post_transactions()
        .write();
  }

  void run_ledger() {
    ctx.state().PRTDEST = "S";
    ctx.files().open_output(15, client() + "\\report.txt");
    std::string id = client(), mode = "X";
    int16_t option = 0;
    PRINTLEDGER(ctx, id, mode, option);
  }

  std::string record(int n) const { return read_file(dir.file("GLTRAN")).substr(static_cast<std::size_t>(n - 1) * 54, 54); }
  std::string detail() const { return read_file(dir.file("YTD11.fil")); }
  // Every name in the client directory but the detail file's own that
  // begins with it: temporary files.
  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      if (n.starts_with("YTD11.fil") && n != "YTD11.fil") names.push_back(n);
    }
    return names;
  }
};

TEST_F(YtdDetail, TheOptionChoosesWhatIsSaved) {
  struct Case {
    std::string ytdopt;
    std::vector<int> records;  // empty with old: the file is left as it was
    bool old;
  };
  const Case cases[] = {
      {"A", {1, 5, 3, 2}, false}, {"a", {1, 5, 3, 2}, false}, {"S", {1, 5, 3}, false},
      {"s", {1, 5, 3}, false},    {"N", {}, true},            {"", {}, true},
      {"\0"s, {}, true},          {"Y", {}, true},
  };
  for (const Case& c : cases) {
    write_client(c.ytdopt);
    run_ledger();
    std::string want = c.old ? kOldDetail : "";
    for (int n : c.records) want += record(n);
    EXPECT_EQ(detail(), want) << '"' << c.ytdopt << '"';
    EXPECT_EQ(read_file(dir.file("YTD10.fil")), "period ten") << '"' << c.ytdopt << '"';
    EXPECT_EQ(temp_files(), std::vector<std::string>{}) << '"' << c.ytdopt << '"';
  }
}

TEST_F(YtdDetail, SelectedAccountsWithoutFlagsLeaveAnEmptyFile) {
  write_client("S", /*flags=*/false);
  run_ledger();
  EXPECT_TRUE(file_exists(dir.file("YTD11.fil")));
  EXPECT_EQ(detail(), "");
}

TEST_F(YtdDetail, ASecondRunReplacesTheFirst) {
  write_client("A");
  run_ledger();
  const std::string first = detail();
  ASSERT_EQ(first.size(), 4u * 54);
  run_ledger();
  EXPECT_EQ(detail(), first);
  // The period changes and the next run shows only what it lists now.
  write_file(dir.file("GLTRAN.CTL"), std::string("\x02\x00"s) + std::string(37, ' '));
  run_ledger();
  EXPECT_EQ(detail(), record(1) + record(2));
}

// An existing file spelled in another letter case is the one replaced.
TEST_F(YtdDetail, ReplacesTheFileUnderItsOwnSpelling) {
  write_client("A");
  std::filesystem::rename(dir.file("YTD11.fil"), dir.file("ytd11.FIL"));
  run_ledger();
  EXPECT_FALSE(file_exists(dir.file("YTD11.fil")));
  EXPECT_EQ(read_file(dir.file("ytd11.FIL")).size(), 4u * 54);
}

// A run that stops before its end (here: the writer is dropped without
// commit) leaves the previous file whole and no temporary file behind.
TEST_F(YtdDetail, AnUnfinishedRunKeepsThePreviousFile) {
  write_client("A");
  {
    YtdDetailWriter w(ctx, client(), "A", 11);
    ASSERT_TRUE(w.active());
    for (int k = 0; k < 3000; ++k) w.append(record(1));
    EXPECT_EQ(w.records(), 3000);
    ASSERT_EQ(temp_files().size(), 1u);
    EXPECT_TRUE(temp_files()[0].starts_with("YTD11.fil.") && temp_files()[0].ends_with(".tmp")) << temp_files()[0];
  }
  EXPECT_EQ(detail(), kOldDetail);
  EXPECT_EQ(temp_files(), std::vector<std::string>{});
}

// Leftovers of killed runs go, symbolic links among them, without their
// targets being touched; other files that merely look alike stay.
TEST_F(YtdDetail, LeftoversOfKilledRunsAreRemovedNotFollowed) {
  write_client("A");
  testing::TempDir outside;
  write_file(outside.file("victim"), "not yours");
  for (const char* name : {"YTD11.fil.tmp", "YTD11.fil.aB3xYz.tmp"})
    ASSERT_EQ(::symlink(outside.file("victim").c_str(), dir.file(name).c_str()), 0);
  write_file(dir.file("YTD11.fil.keep"), "k");
  run_ledger();
  EXPECT_EQ(read_file(outside.file("victim")), "not yours");
  EXPECT_EQ(temp_files(), std::vector<std::string>{"YTD11.fil.keep"});
  EXPECT_EQ(detail().size(), 4u * 54);
}

// A pid that no process has: a child that has ended and been waited for.
long ended_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Leftovers of dead runs go for every period, not only the one written;
// a live writer's file stays: one whose lock is held (here by an open of
// this process), one named after a process that still runs.
TEST_F(YtdDetail, OnlyDeadRunsLeftoversGoForEveryPeriod) {
  write_client("A");
  const std::string dead = std::to_string(ended_pid());
  const std::string gone[] = {"YTD10.fil." + dead + ".aB3xYz.tmp", "ytd03.FIL." + dead + ".Qq0000.tmp",
                              "YTD13.fil.tmp", "YTD01.fil.zzzzzz.tmp"};
  for (const std::string& name : gone) write_file(dir.file(name), "killed run");
  const std::string held = "YTD10.fil." + std::to_string(::getpid()) + ".held00.tmp";
  const std::string running = "YTD09.fil." + std::to_string(::getppid()) + ".alive0.tmp";
  write_file(dir.file(held), "live");
  write_file(dir.file(running), "live");
  const int lock = ::open(dir.file(held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  run_ledger();
  ::close(lock);
  for (const std::string& name : gone) EXPECT_FALSE(file_exists(dir.file(name))) << name;
  EXPECT_TRUE(file_exists(dir.file(held)));
  EXPECT_TRUE(file_exists(dir.file(running)));
  EXPECT_EQ(read_file(dir.file("YTD10.fil")), "period ten");
  EXPECT_EQ(detail().size(), 4u * 54);
}

// When the new file cannot be written the old one stays, the writer says so
// with the reason, the failure is error 75, and no temporary file is left.
TEST_F(YtdDetail, AFailedWriteKeepsThePreviousFileAndSaysWhy) {
  write_client("A");
  {
    YtdDetailWriter w(ctx, client(), "A", 11);
    testing::FileSizeLimit no_room(1000);
    for (int k = 0; k < 3000; ++k) w.append(record(1));
    w.commit();
    EXPECT_TRUE(w.failed());
  }
  EXPECT_EQ(detail(), kOldDetail);
  EXPECT_EQ(ctx.failures().last(), 75);
  EXPECT_EQ(temp_files(), std::vector<std::string>{});
  EXPECT_EQ(platform.events, std::vector<std::string>{"message [Ledgerly] " + std::string(YtdDetailWriter::kFailureMessage) +
                                                      dir.file("YTD11.fil") + ": File too large"});
}

TEST_F(YtdDetail, AnArmedHandlerGetsError75) {
  write_client("A");
  testing::FileSizeLimit no_room(0);
  Failures::Armed handler(ctx.failures());
  try {
    YtdDetailWriter w(ctx, client(), "A", 11);
    w.append(record(1));
    w.commit();
    FAIL() << "no failure raised";
  } catch (const HostError& e) {
    EXPECT_EQ(e.number(), 75);
  }
  EXPECT_EQ(detail(), kOldDetail);
}

TEST(YtdDetailWriter, RecordsAreCutOrPaddedTo54Bytes) {
  testing::LibraryFixture f;
  {
    YtdDetailWriter w(f.ctx, f.client(), " A ", 3);
    w.append("short");
    w.append(std::string(60, 'x'));
    w.commit();
  }
  EXPECT_EQ(read_file(f.dir.file("YTD03.fil")), "short" + std::string(49, '\0') + std::string(54, 'x'));
}

}  // namespace
}  // namespace qlrpt

namespace qlrpt {
namespace {

// A damaged CURDATE can make FISCALPER any number; only periods 1 to 13
// have a detail file.
TEST(YtdDetailWriter, WritesNoFileOutsidePeriodsOneToThirteen) {
  for (int period : {0, -5, 14, 87}) {
    testing::LibraryFixture f;
    {
      YtdDetailWriter w(f.ctx, f.client(), "A", period);
      EXPECT_FALSE(w.active()) << period;
      w.append(std::string(54, 'x'));
      w.commit();
    }
    EXPECT_TRUE(std::filesystem::is_empty(f.dir.path())) << period;
  }
  testing::LibraryFixture f;
  {
    YtdDetailWriter w(f.ctx, f.client(), "A", 13);
    w.append(std::string(54, 'x'));
    w.commit();
  }
  EXPECT_EQ(testing::read_file(f.dir.file("YTD13.fil")), std::string(54, 'x'));
}

}  // namespace
}  // namespace qlrpt

namespace qlrpt {
namespace {

// A ledger killed at any moment leaves YTD11.fil as it was or as a whole run
// writes it, and GLTRAN.CTL whole; a later run clears what the killed ones
// left behind.
TEST(YtdDetailProcess, ALedgerKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole) {
  testing::TempDir alone, dir;
  const std::string old_detail(54 * 3, 'o');
  testing::write_busy_client(alone.path(), 20000, old_detail);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::run_program(testing::ledger_process_args(alone.path())).status, 0);
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  const std::string new_detail = read_file(alone.file("YTD11.fil"));
  const std::string new_control = read_file(alone.file("GLTRAN.CTL"));

  testing::write_busy_client(dir.path(), 20000, old_detail);
  const std::string old_control = read_file(dir.file("GLTRAN.CTL"));
  std::mt19937 random(13);
  std::uniform_int_distribution<long long> moment(0, run_us + run_us / 5);
  int old_kept = 0, new_whole = 0;
  for (int trial = 0; trial < 40; ++trial) {
    write_file(dir.file("YTD11.fil"), old_detail);
    write_file(dir.file("GLTRAN.CTL"), old_control);
    const int pid = testing::start_program(testing::ledger_process_args(dir.path()), dir.file("err"));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    testing::wait_program(pid);
    const std::string detail = read_file(dir.file("YTD11.fil"));
    ASSERT_TRUE(detail == old_detail || detail == new_detail) << "trial " << trial << ": " << detail.size() << " bytes";
    (detail == old_detail ? old_kept : new_whole) += 1;
    const std::string control = read_file(dir.file("GLTRAN.CTL"));
    EXPECT_TRUE(control == old_control || control == new_control) << "trial " << trial;
  }
  RecordProperty("old_kept", old_kept);
  RecordProperty("new_whole", new_whole);
  ASSERT_EQ(testing::run_program(testing::ledger_process_args(dir.path())).status, 0);
  EXPECT_EQ(read_file(dir.file("YTD11.fil")), new_detail);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

}  // namespace
}  // namespace qlrpt
