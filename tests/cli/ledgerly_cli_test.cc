#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::run_program;

TEST(LedgerlyCli, HelpAndWrongCommandLines) {
  const auto help = run_program({"ledgerly", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("call"), std::string::npos);
  struct Case {
    std::vector<std::string> argv;
    std::string message;
  };
  const Case cases[] = {
      {{"ledgerly"}, "subcommand"},
      {{"ledgerly", "frobnicate"}, ""},
      {{"ledgerly", "call", "NOSUCH", "dir"}, "no entry 'NOSUCH'"},
      {{"ledgerly", "demo"}, "DIR"},
  };
  for (const Case& c : cases) {
    const auto r = run_program(c.argv);
    EXPECT_EQ(r.status, 2) << c.argv.back();
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(LedgerlyCli, FiledatePrintsNothingWhenNothingMatches) {
  testing::TempDir dir;
  testing::write_file(dir.file("CLIENT"), "x");
  const auto found = run_program({"ledgerly", "filedate", dir.path() + "\\client*"}, {"LC_ALL=C"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out.size(), 9u) << found.out;  // MM/DD/YY and a newline
  const auto none = run_program({"ledgerly", "filedate", dir.path() + "/nothing*"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST(LedgerlyCli, DemoWritesAClientDirectory) {
  testing::TempDir dir;
  const auto r = run_program({"ledgerly", "demo", dir.file("demo")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testing::file_exists(dir.file("demo/GLCOA")));
  EXPECT_TRUE(testing::file_exists(dir.file("demo/COA.NDX")));
  EXPECT_TRUE(testing::file_exists(dir.file("demo/CLIENT")));
}

}  // namespace
}  // namespace qlrpt
