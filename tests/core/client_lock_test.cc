#include "core/client_lock.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "core/run_context.h"
#include "entry/report_request.h"
#include "testing/client_builder.h"
#include "tests/support/busy_client.h"
#include "tests/support/hand_off.h"
#include "tests/support/library_fixture.h"
#include "tests/support/process.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::LibraryFixture;
using testing::write_file;

std::string message(std::string_view text) { return "message [Ledgerly] " + std::string(text); }

TEST(ClientLock, ASecondRunOnTheClientWaitsThenEndsWithError75) {
  LibraryFixture first, second;
  write_file(first.dir.file("GLTRAN.CTL"), std::string(39, '\0'));
  const ClientLock held(first.ctx, first.client());
  ASSERT_TRUE(held.held());

  const ClientLock refused(second.ctx, first.client());
  EXPECT_TRUE(refused.refused());
  EXPECT_FALSE(refused.held());
  EXPECT_EQ(second.ctx.failures().last(), 75);
  std::vector<std::string> want{message(kClientLockWaitMessage)};
  for (int waited = 0; waited < kClientLockWaitMs; waited += kClientLockStepMs)
    want.push_back("sleep " + std::to_string(kClientLockStepMs));
  want.push_back(message(kClientLockBusyMessage));
  EXPECT_EQ(second.platform.events, want);
  EXPECT_TRUE(first.platform.events.empty());
}

TEST(ClientLock, TheLockGoesWithTheRun) {
  LibraryFixture f;
  write_file(f.dir.file("gltran.ctl"), "");  // found whatever its letter case
  { const ClientLock run(f.ctx, f.client()); ASSERT_TRUE(run.held()); }
  const ClientLock next(f.ctx, f.client());
  EXPECT_TRUE(next.held());
  EXPECT_TRUE(f.platform.events.empty());
}

TEST(ClientLock, DifferentClientsNeverWait) {
  LibraryFixture a, b;
  write_file(a.dir.file("GLTRAN.CTL"), "");
  write_file(b.dir.file("GLTRAN.CTL"), "");
  const ClientLock run_a(a.ctx, a.client());
  const ClientLock run_b(b.ctx, b.client());
  EXPECT_TRUE(run_a.held());
  EXPECT_TRUE(run_b.held());
  EXPECT_TRUE(b.platform.events.empty());
}

// Nothing posted yet: the client's directory is locked all the same, and
// the lock creates no file. An identifier that names no directory runs
// unlocked.
TEST(ClientLock, AClientWithoutAControlFileIsLockedAndGainsNoFile) {
  LibraryFixture f, other;
  {
    const ClientLock run(f.ctx, f.client());
    EXPECT_TRUE(run.held());
    const ClientLock second(other.ctx, f.client());
    EXPECT_TRUE(second.refused());
  }
  const std::string ids[] = {"", std::string("\0", 1), f.client() + std::string("\0x", 2), f.client() + "/none"};
  for (const std::string& id : ids) {
    const ClientLock run(f.ctx, id);
    EXPECT_FALSE(run.held());
    EXPECT_FALSE(run.refused());
  }
  EXPECT_FALSE(file_exists(f.dir.file("GLTRAN.CTL")));
  EXPECT_TRUE(f.platform.events.empty());
}

// Released early, the lock lets the next run in while the first goes on;
// taken again (the account detail chain's next round, the trial balance's
// mark after printing), it waits for that run like any other.
TEST(ClientLock, TheContextLetsTheLockGoEarlyAndTakesItAgain) {
  LibraryFixture f, other;
  {
    const ClientLock run(f.ctx, f.client());
    ASSERT_TRUE(run.held());
    EXPECT_TRUE(f.ctx.release_client_lock());
    EXPECT_FALSE(run.held());
    EXPECT_FALSE(f.ctx.release_client_lock());
    const ClientLock next(other.ctx, f.client());
    EXPECT_TRUE(next.held());
    EXPECT_TRUE(other.platform.events.empty());
    EXPECT_FALSE(f.ctx.retake_client_lock());  // refused after the wait
    EXPECT_EQ(f.platform.events.back(), message(kClientLockBusyMessage));
  }
  f.platform.events.clear();
  const ClientLock run(f.ctx, f.client());
  EXPECT_TRUE(f.ctx.release_client_lock());
  EXPECT_TRUE(f.ctx.retake_client_lock());
  EXPECT_TRUE(run.held());
  EXPECT_TRUE(f.ctx.retake_client_lock());  // held: nothing to take
  EXPECT_TRUE(f.platform.events.empty());
}

// The lock goes once the report's files are closed and written back: while
// a person reads the first run's report in the viewer, a second run on the
// client takes the lock at once and runs whole, rewriting report.txt; the
// viewer reads the first run's own hand-off all the same, which goes with it.
// After the viewer the first run ends without touching the lock again.
TEST(ClientLock, ASecondRunStartsWhileTheFirstReportIsInTheViewer) {
  LibraryFixture first, second;
  write_demo_client(first.client());
  const std::string report = first.dir.file("report.txt");
  std::string viewed, rewritten, handed;
  first.platform.on_run = [&](std::string_view command) {
    const ClientLock lock(second.ctx, first.client());
    EXPECT_TRUE(lock.held());
    std::string id = first.client(), mode = "P", code = "GPA";
    int16_t option = 0;
    REPORTPROC(second.ctx, id, mode, code, option);
    handed = resolve_host_path(command.substr(std::string_view("notepad ").size()));
    viewed = read_file(handed);
    rewritten = read_file(report);
  };
  {
    const ClientLock lock(first.ctx, first.client());
    ASSERT_TRUE(lock.held());
    std::string id = first.client(), mode = "S", code = "TB";
    int16_t option = 0;
    REPORTPROC(first.ctx, id, mode, code, option);
    EXPECT_FALSE(lock.held());
  }
  for (const std::string& e : second.platform.events) EXPECT_EQ(e.find(kClientLockWaitMessage), std::string::npos) << e;
  EXPECT_NE(rewritten.find("GROSS PROFIT"), std::string::npos) << "the second run rewrote the report";
  EXPECT_NE(viewed.find("T R I A L   B A L A N C E"), std::string::npos) << viewed;
  EXPECT_EQ(viewed.find("GROSS PROFIT"), std::string::npos);
  EXPECT_EQ(testing::without_hand_off_folders(first.platform.events.back()), "run notepad " + first.client() + "\\report.txt");
  EXPECT_FALSE(file_exists(handed));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(handed).parent_path()));
}

}  // namespace
}  // namespace qlrpt

namespace qlrpt {
namespace {

using testing::read_file;

// Looks at whole 54-byte records only; in 100 bytes just offset 0 is compared, since 54 + 54
// passes the end. A gap left by writing beyond a file's end reads as zeros, so such a record would
// betray runs that mixed their writes.
bool has_zero_record(const std::string& detail) {
  for (std::size_t at = 0; at + 54 <= detail.size(); at += 54)
    if (detail.compare(at, 54, std::string(54, '\0')) == 0) return true;
  return false;
}

// Two hosts print the ledger of one client at the same moment: both finish,
// one after the other, and the files are those of one whole run.
TEST(ClientLockProcess, TwoLedgersOnOneClientBothFinishOneAfterTheOther) {
  testing::TempDir alone, dir;
  testing::write_busy_client(alone.path(), 20000);
  ASSERT_EQ(testing::run_program(testing::ledger_process_args(alone.path())).status, 0);
  const std::string want_detail = read_file(alone.file("YTD11.fil"));
  const std::string want_control = read_file(alone.file("GLTRAN.CTL"));
  // Checks the reference itself, 20000 full records with none zero, before anything is compared
  // with it.
  ASSERT_EQ(want_detail.size(), 20000u * 54);
  ASSERT_FALSE(has_zero_record(want_detail));

  testing::write_busy_client(dir.path(), 20000);
  // How far the two runs overlap depends on scheduling, hence several trials. The client is not
  // rewritten between them, so repeated runs must give the same bytes.
  for (int trial = 0; trial < 5; ++trial) {
    const int a = testing::start_program(testing::ledger_process_args(dir.path()), dir.file("a.err"));
    const int b = testing::start_program(testing::ledger_process_args(dir.path()), dir.file("b.err"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Both programs must have ended before the files are read, as either may be the last to write.
    EXPECT_EQ(testing::wait_program(a), 0) << read_file(dir.file("a.err"));
    EXPECT_EQ(testing::wait_program(b), 0) << read_file(dir.file("b.err"));
    const std::string detail = read_file(dir.file("YTD11.fil"));
    EXPECT_EQ(detail, want_detail) << "trial " << trial;
    EXPECT_FALSE(has_zero_record(detail)) << "trial " << trial;
    EXPECT_EQ(read_file(dir.file("GLTRAN.CTL")), want_control) << "trial " << trial;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

// A client with nothing posted yet: no GLTRAN.CTL, which the ledger itself
// creates, and a chart long enough that a run takes a moment.
void write_first_run_client(const std::string& dir) {
  ClientBuilder b(dir);
  b.profile({.name = "New Books", .curdate = "113026", .ytdopt = "A"});
  for (int a = 0; a < 3000; ++a) b.account({.number = std::to_string(10000 + a), .description = "Account " + std::to_string(a)});
  b.without("GLTRAN.CTL").write();
}

// Two first runs at once: the directory's lock makes one wait for the
// other, and each run's year-to-date file comes out whole, never one the
// other's clean-up took away while it was written.
TEST(ClientLockProcess, TwoFirstRunsOnAClientWithoutAControlFileTakeTurns) {
  testing::TempDir alone, dir;
  write_first_run_client(alone.path());
  ASSERT_EQ(testing::run_program(testing::ledger_process_args(alone.path())).status, 0);
  ASSERT_TRUE(file_exists(alone.file("YTD11.fil")));
  const std::string want_detail = read_file(alone.file("YTD11.fil"));

  write_first_run_client(dir.path());
  int waits = 0;
  for (int trial = 0; trial < 50; ++trial) {
    for (const char* name : {"GLTRAN.CTL", "YTD11.fil", "report.txt"}) std::filesystem::remove(dir.file(name));
    const int a = testing::start_program(testing::ledger_process_args(dir.path()), dir.file("a.err"));
    const int b = testing::start_program(testing::ledger_process_args(dir.path()), dir.file("b.err"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(testing::wait_program(a), 0);
    EXPECT_EQ(testing::wait_program(b), 0);
    const std::string errors = read_file(dir.file("a.err")) + read_file(dir.file("b.err"));
    EXPECT_EQ(errors.find("could not be saved"), std::string::npos) << "trial " << trial << ": " << errors;
    if (errors.find(kClientLockWaitMessage) != std::string::npos) ++waits;
    EXPECT_TRUE(file_exists(dir.file("YTD11.fil"))) << "trial " << trial;
    EXPECT_EQ(read_file(dir.file("YTD11.fil")), want_detail) << "trial " << trial;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  }
  EXPECT_GT(waits, 0);
}

// Two processes: while the first run's trial balance is open in a slow
// viewer, a second run on the client takes the lock at once and ends long
// before the viewer does.
TEST(ClientLockProcess, ASecondRunStartsWhileTheFirstReportIsInASlowViewer) {
  testing::TempDir dir;
  const std::string client = dir.file("c");
  write_demo_client(client);
  const std::string viewer = dir.file("slow-viewer");
  write_file(viewer, "#!/bin/sh\ntouch \"" + dir.file("viewing") + "\"\nsleep 3\n");
  ::chmod(viewer.c_str(), 0755);
  const pid_t first = testing::start_process(
      {std::string(LEDGERLY_BUILD_DIR) + "/ledgerly", "call", "TRIALBALANCE", client, "S", "--open-report"},
      {"LEDGERLY_VIEWER=" + viewer}, dir.file("first.out"), dir.file("first.err"), false);
  ASSERT_GT(first, 0);
  for (int waited = 0; !file_exists(dir.file("viewing")) && waited < 5000; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(file_exists(dir.file("viewing")));

  const auto start = std::chrono::steady_clock::now();
  const testing::ProgramRun second = testing::run_program(testing::ledger_process_args(client));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err.find(kClientLockWaitMessage), std::string::npos) << second.err;
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(testing::wait_program(first), 0) << read_file(dir.file("first.err"));
}

}  // namespace
}  // namespace qlrpt
