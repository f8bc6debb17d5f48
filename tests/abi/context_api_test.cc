// The handle-based C entries: each context a fresh run, beside the host's
// entries whose one context carries its state from call to call.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "qlrpt1.h"
#include "testing/client_builder.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::TempDir;
using testing::read_file;

// Client "A" (the demo) and client "B", the demo with its CLIENT file cut
// to 100 bytes: no date and no name survive in B's profile.
void write_clients(const TempDir& dir) {
  write_demo_client(dir.file("A"));
  write_demo_client(dir.file("B"));
  ::truncate(dir.file("B/CLIENT").c_str(), 100);
}

std::string messages(QLContext* ctx) {
  QLTEXT t = QLContextMessages(ctx);
  std::string s = t ? std::string(t, static_cast<std::size_t>(QLTextLength(t))) : std::string();
  QLTextFree(t);
  return s;
}

// One trial balance in a context of its own; the report's bytes.
std::string trial_balance(const TempDir& dir, const char* client) {
  QLContext* ctx = QLContextOpen(dir.path().c_str());
  EXPECT_NE(ctx, nullptr);
  EXPECT_EQ(QLContextRun(ctx, client, "P", "TB", 0), 0);
  QLContextClose(ctx);
  return read_file(dir.file(std::string(client) + "/report.txt"));
}

class ContextApi : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("LEDGERLY_PRINTER", "", 1); }  // set and empty: print nothing
  void TearDown() override { ::unsetenv("LEDGERLY_PRINTER"); }
};

TEST_F(ContextApi, EachContextIsAFreshRun) {
  TempDir both, alone;
  write_clients(both);
  write_clients(alone);
  const std::string a = trial_balance(both, "A");
  ASSERT_NE(a.find("HARBOUR HARDWARE SUPPLY CO."), std::string::npos);
  const std::string b_after_a = trial_balance(both, "B");
  EXPECT_EQ(b_after_a, trial_balance(alone, "B"));
  EXPECT_EQ(b_after_a.find("HARBOUR"), std::string::npos);
  EXPECT_EQ(b_after_a.find("11/30/26"), std::string::npos);
}

TEST_F(ContextApi, TheHostEntriesKeepTheirOneContext) {
  // As the host has always seen it: B, run after A through REPORTPROC,
  // keeps A's date and name where its own profile holds none.
  TempDir dir;
  write_clients(dir);
  for (const std::string& id : {dir.file("A"), dir.file("B")}) {
    QLTEXT client = QLTextAlloc(id.data(), static_cast<int32_t>(id.size()));
    QLTEXT mode = QLTextAlloc("P", 1);
    QLTEXT type = QLTextAlloc("TB", 2);
    int16_t option = 0;
    REPORTPROC(&client, &mode, &type, &option);
    QLTextFree(client);
    QLTextFree(mode);
    QLTextFree(type);
  }
  const std::string b = read_file(dir.file("B/report.txt"));
  EXPECT_NE(b.find("11/30/26"), std::string::npos);
  EXPECT_NE(b.find("HARBOUR HARDWARE SUPPLY CO."), std::string::npos);
}

TEST_F(ContextApi, SettingsRunsAndMessages) {
  TempDir dir;
  write_clients(dir);
  QLContext* ctx = QLContextOpen(dir.path().c_str());
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(messages(ctx), "");
  EXPECT_EQ(QLContextSet(ctx, "NOSUCHFIELD", "1"), -1);
  EXPECT_EQ(QLContextSet(ctx, nullptr, "1"), -1);
  EXPECT_EQ(QLContextSet(ctx, "RPTDATE", "01/15/27"), 0);
  EXPECT_EQ(QLContextRun(ctx, "ZZ", "P", "TB", 0), 3);  // no such client: no report could be written
  EXPECT_EQ(QLContextRun(ctx, "A", "P", "ZZ", 0), 1);   // no such type: only cancelled
  EXPECT_EQ(QLContextRun(nullptr, "A", "P", "TB", 0), -1);
  EXPECT_EQ(QLContextRun(ctx, nullptr, "P", "TB", 0), -1);
  EXPECT_EQ(messages(nullptr), "");
  QLContextClose(ctx);
  QLContextClose(nullptr);
}

// One message a line, whatever line breaks a message holds: they come back
// as visible escapes.
TEST_F(ContextApi, MessagesAreOneLineEach) {
  TempDir dir;
  ClientBuilder b(dir.file("C"));
  b.profile().curdate = "113026";
  b.account({.number = "1000", .description = "Cash"}).write();
  QLContext* ctx = QLContextOpen(dir.path().c_str());
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(QLContextRun(ctx, "C", "S", "TAXSUM", 0), 3);  // no tax codes in the chart: the report's own error
  EXPECT_EQ(QLContextRun(ctx, "none", "S", "TB", 0), 3);   // no client there
  const std::string all = messages(ctx);
  QLContextClose(ctx);
  const std::string tax =
      "[No Records TO PRINT] YOU MUST SPECIFY TAX LINE \\r\\nAND TAX FORM IN COA MAINTENANCE\\r\\nSee Demo Client for an example.\n";
  ASSERT_TRUE(all.starts_with(tax)) << all;
  const std::string rest = all.substr(tax.size());
  EXPECT_TRUE(rest.starts_with("[Ledgerly] The report could not be written")) << rest;
  EXPECT_EQ(rest.find('\n'), rest.size() - 1) << "one line: " << rest;
}

}  // namespace
}  // namespace qlrpt
