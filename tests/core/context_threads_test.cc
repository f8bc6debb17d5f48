// Contexts share nothing: eight threads each run reports in fresh contexts
// on clients of their own, and every report comes out as it does alone.
// Built also with ThreadSanitizer (LEDGERLY_TSAN), where a shared mutable
// byte touched from two threads fails the run.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/run_context.h"
#include "entry/report_request.h"
#include "platform/fake_platform.h"
#include "testing/client_builder.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;
const char* const kTypes[] = {"TB", "JRNL", "LEDG"};

// Client i: its own name, date and amounts, so that a report that saw
// another client's state would differ.
void write_client(const std::string& dir, int i) {
  ClientBuilder b(dir);
  const std::string day = std::to_string(10 + i);
  b.profile({.name = "CLIENT NUMBER " + std::to_string(i), .name2 = "Street " + std::to_string(i),
             .curdate = "11" + day + "26", .fyend = 1231, .firstinc = "400"});
  b.account({.number = "1010", .description = "Cash"});
  b.account({.number = "4000", .description = "Sales"});
  b.account({.number = "6100", .description = "Rent"});
  const double amount = 100.0 * (i + 1) + 0.25 * i;
  b.transactions({{"CR", "11" + day + "26", "1", "Sale", "1010", amount},
                  {"CR", "11" + day + "26", "1", "Sale", "4000", -amount},
                  {"CD", "1101" "26", "2", "Rent", "6100", 40.0 + i},
                  {"CD", "1101" "26", "2", "Rent", "1010", -40.0 - i}});
  b.post_transactions();
  b.write();
}

// One request in a fresh context over a platform of its own: the report's bytes.
std::string run_alone(const std::string& dir, const std::string& type) {
  FakePlatform platform;  // no printer chosen: nothing printed
  RunContext ctx(platform, dir);
  std::string client = "C", mode = "P", code = type;
  int16_t option = 0;
  REPORTPROC(ctx, client, mode, code, option);
  return testing::read_file(dir + "/C/report.txt");
}

TEST(RunContexts, EightThreadsRunAsEachDoesAlone) {
  std::vector<testing::TempDir> dirs(kThreads);
  std::vector<std::vector<std::string>> alone(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    write_client(dirs[i].file("C"), i);
    for (const char* type : kTypes) {
      alone[i].push_back(run_alone(dirs[i].path(), type));
      EXPECT_NE(alone[i].back().find("CLIENT NUMBER " + std::to_string(i)), std::string::npos) << type;
    }
  }
  ASSERT_NE(alone[0][0], alone[1][0]);

  std::vector<std::vector<std::string>> together(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round)
        for (const char* type : kTypes) together[i].push_back(run_alone(dirs[i].path(), type));
    });
  for (std::thread& t : threads) t.join();

  for (int i = 0; i < kThreads; ++i)
    for (int round = 0; round < kRounds; ++round)
      for (std::size_t t = 0; t < std::size(kTypes); ++t)
        EXPECT_EQ(together[i][round * std::size(kTypes) + t], alone[i][t]) << "client " << i << " " << kTypes[t];
}

}  // namespace
}  // namespace qlrpt
