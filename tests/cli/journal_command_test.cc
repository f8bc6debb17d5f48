// ledgerly journal as a user runs it: standard output or a file renamed in
// whole, the period options, and the exit statuses of bad input.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::run_program;
using testing::TempDir;

// Every test gets a TempDir of its own, and SetUp has the program itself write a demo client into
// it. The ASSERT there is fatal, so when `demo` fails the test body does not run on missing books.
class JournalCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_program({"ledgerly", "demo", client()}).status, 0); }
  std::string client() const { return dir.file("demo"); }
  TempDir dir;
};

TEST_F(JournalCommand, WritesStandardOutputOrReplacesAFileWhole) {
  const auto out = run_program({"ledgerly", "journal", client()});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_TRUE(out.out.starts_with("; HARBOUR HARDWARE SUPPLY CO., client ")) << out.out.substr(0, 80);

  const std::string file = dir.file("books.beancount");
  // With text already in place, the run below has to replace it: the starts_with check fails if
  // "old" stays or the journal is appended to it.
  testing::write_file(file, "old");
  const auto bean = run_program({"ledgerly", "journal", client(), "-f", "beancount", "--year", "-o", file});
  ASSERT_EQ(bean.status, 0) << bean.err;
  EXPECT_TRUE(read_file(file).starts_with("option \"title\""));
  EXPECT_NE(read_file(file).find("; The books of fiscal periods 1 to 11, the current one"), std::string::npos);
  const auto period = run_program({"ledgerly", "journal", client(), "-f", "ledger", "--period", "3"});
  ASSERT_EQ(period.status, 0) << period.err;
  EXPECT_NE(period.out.find("2026/03/31 (JE061)"), std::string::npos);
}

TEST_F(JournalCommand, BadInputExitsWithOneLineAndLeavesNoFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // Left empty, only the exit status is compared.
    std::string err;
  };
  const std::string target = dir.file("out.journal");
  // The demo's current period is 11, so 12 is one past the range and 0 one below it. A wrong
  // option ends with 2, a client or output folder that is not there with 3.
  const Case cases[] = {
      {{client(), "-f", "gnucash", "-o", target}, 2, "ledgerly: unknown journal format 'gnucash' (hledger, ledger or beancount)\n"},
      {{client(), "--period", "12", "-o", target}, 2, "ledgerly: --period wants a period from 1 to the current one, 11\n"},
      {{client(), "--period", "0", "-o", target}, 2, "ledgerly: --period wants a period from 1 to the current one\n"},
      {{dir.file("nowhere"), "-o", target}, 3, "ledgerly: " + dir.file("nowhere") + ": no client here (no CLIENT file)\n"},
      {{client(), "-o", dir.file("no/such/folder/out.journal")}, 3, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"ledgerly", "journal"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = run_program(argv);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    // The target is not removed between cases, so a file left by one fails the later ones too.
    EXPECT_FALSE(file_exists(target));
  }
  // Each option is good alone, as period 2 lies within 1 to 11; it is the pair that is refused.
  EXPECT_EQ(run_program({"ledgerly", "journal", client(), "--year", "--period", "2"}).status, 2);
}

}  // namespace
}  // namespace qlrpt
