/*
 * Runs `ledgerly` as a child process and checks its exit status, its output and the files it
 * leaves. Tests that need books first have `demo` write a client into a temporary directory of
 * their own and then run `call` on it, so no state passes from test to test. Within a test the
 * calls share that client directory, so a report file has to be read before a later call writes it
 * again. Status 2 stands for a wrong command line and 3 for a request that cannot be met.
 */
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
      {{"ledgerly", "frobnicate"}, ""},
      {{"ledgerly", "call", "NOSUCH", "dir"}, "no entry 'NOSUCH'"},
      {{"ledgerly", "demo"}, "DIR"},
  };
  for (const Case& c : cases) {
    const auto r = run_program(c.argv);
    EXPECT_EQ(r.status, 2) << c.argv.back();
    // An empty message is found in any text, so such a case checks the status alone.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(LedgerlyCli, FiledateOfNothingThatMatchesFails) {
  testing::TempDir dir;
  testing::write_file(dir.file("CLIENT"), "x");
  // The file is CLIENT but the pattern has a backslash and small letters, so a match needs both
  // the DOS separator and the other case accepted.
  const auto found = run_program({"ledgerly", "filedate", dir.path() + "\\client*"}, {"LC_ALL=C"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out.size(), 9u) << found.out;  // MM/DD/YY and a newline
  const auto none = run_program({"ledgerly", "filedate", dir.path() + "/nothing*"});
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "ledgerly: " + dir.path() + "/nothing*: no such file\n");
}

TEST(LedgerlyCli, DemoWritesAClientDirectory) {
  testing::TempDir dir;
  const auto r = run_program({"ledgerly", "demo", dir.file("demo")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testing::file_exists(dir.file("demo/GLCOA")));
  EXPECT_TRUE(testing::file_exists(dir.file("demo/COA.NDX")));
  EXPECT_TRUE(testing::file_exists(dir.file("demo/CLIENT")));
}

TEST(LedgerlyCli, CallSetsStateFirstAndShowsItAfterwards) {
  testing::TempDir dir;
  const std::string client = dir.file("demo");
  ASSERT_EQ(run_program({"ledgerly", "demo", client}).status, 0);
  // Mode "X" writes the report and delivers nothing; its printer rules show
  // as escapes, and the escaped blank-lines answer reached the report.
  const auto r = run_program({"ledgerly", "call", "TRIALBALANCE", client, "X", "--open-report", "--state",
                              "BLANKLINES=\\x31", "--state", "CLIENTDIR=C:\\DATA", "--show-state"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The newline put before the output lets a name on its first line match as well, and ties each
  // name to the start of a line. The value \x31 went in as an escape and comes out as the
  // character 1, while the backslash in C:\DATA stays as typed. CLIENTNAME has no closing newline
  // here, so text after the name is allowed.
  for (const char* line : {"\nBLANKLINES=1\n", "\nRULE1=\\xC4\n", "\nRULE2=\\xCD\n", "\nCLIENTDIR=C:\\DATA\n",
                           "\nCLIENTNAME=HARBOUR HARDWARE SUPPLY CO.", "\nFISCALPER=11\n"})
    EXPECT_NE(("\n" + r.out).find(line), std::string::npos) << line << " in\n" << r.out;
  EXPECT_TRUE(testing::file_exists(client + "/report.txt"));
  EXPECT_NE(testing::read_file(client + "/report.txt").find("T R I A L   B A L A N C E"), std::string::npos);

  // The account detail and the year-to-date detail are entries of their own.
  // An account it cannot report on is a refused request.
  const auto detail = run_program({"ledgerly", "call", "QLDET", client, "9999", "--show-state"});
  EXPECT_EQ(detail.status, 3) << detail.err;
  EXPECT_EQ(detail.err, "ledgerly: [Ledgerly] Invalid Account\n");
  const auto ytd = run_program({"ledgerly", "call", "LEDYD", client, "S", "--show-state"});
  EXPECT_EQ(ytd.status, 0) << ytd.err;
  // The trial balance was in this same file before, so finding the year-to-date heading shows that
  // this call rewrote it.
  EXPECT_NE(testing::read_file(client + "/report.txt").find("Y e a r - T o - D a t e"), std::string::npos);

  const auto bad = run_program({"ledgerly", "call", "TRIALBALANCE", client, "X", "--state", "NOSUCH=1"});
  // A state name the program does not know is a wrong command line, and the message repeats the
  // whole assignment.
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("NOSUCH=1"), std::string::npos);
}

TEST(LedgerlyCli, CallsTheGrossProfitAnalysisAndTheTaxSummary) {
  testing::TempDir dir;
  const std::string client = dir.file("demo");
  ASSERT_EQ(run_program({"ledgerly", "demo", client}).status, 0);
  const auto gpa = run_program({"ledgerly", "call", "GPAX", client, "X", "--open-report", "--state", "RPTDATE=113026"});
  EXPECT_EQ(gpa.status, 0) << gpa.err;
  EXPECT_NE(testing::read_file(client + "/report.txt").find("GROSS PROFIT ANALYSIS REPORT"), std::string::npos);
  EXPECT_EQ(testing::read_file(client + "/GLTRAN.CTL")[11], 'P');

  // The viewer is the command `true`, which ends at once with status 0, so showing the report
  // waits for nobody.
  const auto tax = run_program({"ledgerly", "call", "QLTAX1", client, "11/30/26", "--state", "PRTDEST=S"},
                               {"LEDGERLY_VIEWER=true"});
  EXPECT_EQ(tax.status, 0) << tax.err;
  // The blanks are part of the match: the client name has to stand at its exact distance from the
  // date.
  EXPECT_NE(testing::read_file(client + "/ITAXSUM.DSK").find("11/30/26            HARBOUR HARDWARE"), std::string::npos);
}

}  // namespace
}  // namespace qlrpt
