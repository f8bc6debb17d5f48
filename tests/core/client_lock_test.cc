#include "core/client_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/library.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::LibraryFixture;
using testing::write_file;

std::string message(std::string_view text) { return "message [Ledgerly] " + std::string(text); }

TEST(ClientLock, ASecondRunOnTheClientWaitsThenEndsWithError75) {
  LibraryFixture first, second;
  write_file(first.dir.file("GLTRAN.CTL"), std::string(39, '\0'));
  const ClientLock held(first.lib, first.client());
  ASSERT_TRUE(held.held());

  const ClientLock refused(second.lib, first.client());
  EXPECT_TRUE(refused.refused());
  EXPECT_FALSE(refused.held());
  EXPECT_EQ(second.lib.failures().last(), 75);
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
  { const ClientLock run(f.lib, f.client()); ASSERT_TRUE(run.held()); }
  const ClientLock next(f.lib, f.client());
  EXPECT_TRUE(next.held());
  EXPECT_TRUE(f.platform.events.empty());
}

TEST(ClientLock, DifferentClientsNeverWait) {
  LibraryFixture a, b;
  write_file(a.dir.file("GLTRAN.CTL"), "");
  write_file(b.dir.file("GLTRAN.CTL"), "");
  const ClientLock run_a(a.lib, a.client());
  const ClientLock run_b(b.lib, b.client());
  EXPECT_TRUE(run_a.held());
  EXPECT_TRUE(run_b.held());
  EXPECT_TRUE(b.platform.events.empty());
}

// Nothing posted yet, or an identifier that names no directory: the run
// goes on unlocked and the lock creates no file.
TEST(ClientLock, AClientWithoutAControlFileRunsUnlockedAndGainsNoFile) {
  LibraryFixture f;
  const std::string ids[] = {f.client(), "", std::string("\0", 1), f.client() + std::string("\0x", 2)};
  for (const std::string& id : ids) {
    const ClientLock run(f.lib, id);
    EXPECT_FALSE(run.held());
    EXPECT_FALSE(run.refused());
  }
  EXPECT_FALSE(file_exists(f.dir.file("GLTRAN.CTL")));
  EXPECT_TRUE(f.platform.events.empty());
}

}  // namespace
}  // namespace qlrpt
