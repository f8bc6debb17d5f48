// The command line as a script meets it: each row a client set up one way
// and a command line, with the exit status and the message it must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/client_lock.h"
#include "core/run_context.h"
#include "platform/fake_platform.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::run_program;

// Runs the command line on a demo client and checks the exit status and the message on standard
// error. A table of rows feeds one helper, which prepares the client, fills in the placeholder for
// its folder, completes the environment, runs the program and then makes the row's own checks.
// Rows may damage or lock the client, so the table test deletes and rewrites it after each row. A
// second test holds the client's lock itself and expects the commands to give up after a short
// wait.
struct Row {
  std::string what;
  std::vector<std::string> argv;  // "@" stands for the demo client's folder, here and below
  std::vector<std::string> env;
  int status;
  std::string err;  // in standard error; empty: anything
  // Called with the client's folder just before the program starts, to remove or add files; left
  // empty, it is skipped.
  std::function<void(const std::string& dir)> setup = {};
  // Called after the status and message checks, with the client's folder and the finished run, for
  // what a row expects of the output or of the files left behind.
  std::function<void(const std::string& dir, const testing::ProgramRun&)> check = {};
};

// Replaces each "@" in turn: "@/tb.txt" with the client at /tmp/c1 becomes /tmp/c1/tb.txt. The
// search starts again from the front after each replacement, so the client's path must hold no "@"
// of its own, or the loop would not end.
std::string expand(std::string arg, const std::string& client) {
  for (std::size_t at; (at = arg.find('@')) != std::string::npos;) arg.replace(at, 1, client);
  return arg;
}

class ExitStatus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_program({"ledgerly", "demo", client}).status, 0); }
  // The setup comes first because it changes the files the program will read. Failures here are
  // not fatal, so one bad row still lets the rows after it run.
  void run(const Row& row) {
    if (row.setup) row.setup(client);
    std::vector<std::string> argv;
    for (const std::string& a : row.argv) argv.push_back(expand(a, client));
    std::vector<std::string> env;
    for (const std::string& e : row.env) env.push_back(expand(e, client));
    // Defaults that keep a run away from the host's own settings: the home is the temporary
    // folder, the print log is set empty, and the print server is a socket name in that folder
    // that this fixture does not create.
    for (const std::string& e : {"LEDGERLY_HOME=" + dir.path(), std::string("LEDGERLY_PRINT_LOG="), "CUPS_SERVER=" + dir.file("no-cups.sock")}) {
      // The "=" stays in the name, so only exactly this variable counts as already set. A row
      // giving LEDGERLY_HOME=@/home keeps its own value and the default is not added.
      const std::string name = e.substr(0, e.find('=') + 1);
      if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return v.starts_with(name); })) env.push_back(e);
    }
    const testing::ProgramRun r = run_program(argv, env);
    EXPECT_EQ(r.status, row.status) << row.what << "\n" << r.err;
    // An empty expected message is found at position 0 of whatever was written, so such a row puts
    // no condition on standard error.
    EXPECT_NE(r.err.find(expand(row.err, client)), std::string::npos) << row.what << "\n" << r.err;
    if (row.check) row.check(client, r);
  }
  testing::TempDir dir;
  // Initialized from dir, so it has to be declared after it: members are built in the order of
  // declaration.
  std::string client = dir.file("c1");
};

// Works on a single file and on a whole folder alike, and a path that does not exist is no error.
void remove(const std::string& path) { std::filesystem::remove_all(path); }

TEST_F(ExitStatus, EveryCaseOfTheCommandLine) {
  // Differs from the demo client's c1 in the last character alone, as a typing slip would. It is
  // never created, and its row checks that the program did not create it either.
  const std::string missing = dir.file("cl");
  // Just a name at this point; the row that uses it makes the folder in its setup. It lies beside
  // the client, not inside it, so the clean-up between rows leaves it alone.
  const std::string empty = dir.file("empty");
  // Grouped by exit status: 0 done, 1 cancelled, 2 wrong usage, 3 a failed run. Trailing fields
  // may be left out, and an empty {} before a lambda skips the setup so that the lambda becomes
  // the check. Some lambdas capture missing and empty by reference, so both must outlive the loop
  // below.
  const Row rows[] = {
      // 0: done as asked
      {"a screen report without a terminal: plain text", {"ledgerly", "request", "@", "TB"}, {}, 0, "", {},
       [](const std::string&, const testing::ProgramRun& r) {
         EXPECT_NE(r.out.find("T R I A L   B A L A N C E"), std::string::npos);
         // Output that does not go to a terminal must hold neither escape sequences nor carriage
         // returns.
         EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
         EXPECT_EQ(r.out.find('\r'), std::string::npos);
       }},
      {"a report code in lower case", {"ledgerly", "request", "@", "tb", "--mode", "X"}, {}, 0, ""},
      {"a chosen \"do not print\"", {"ledgerly", "request", "@", "TB", "--mode", "P"}, {"LEDGERLY_PRINTER="}, 0, ""},
      {"named options", {"ledgerly", "request", "@", "TB", "--blank-lines", "2", "--zero-balances", "N", "--show-state", "-o", "@/tb.txt"}, {}, 0, "", {},
       [](const std::string&, const testing::ProgramRun& r) {
         // The line breaks on both sides make this match a whole line; BLANKLINES=20 would not
         // pass for BLANKLINES=2.
         EXPECT_NE(r.out.find("\nBLANKLINES=2\n"), std::string::npos) << r.out;
         EXPECT_NE(r.out.find("\nPRTZERO=N\n"), std::string::npos) << r.out;
       }},
      {"the year-to-date detail of one account", {"ledgerly", "request", "@", "YTD", "--account", "1010", "--show-state", "--mode", "X"}, {}, 0, "", {},
       [](const std::string&, const testing::ProgramRun& r) {
         // The single option --account has to set two fields of the state, the scope and the
         // account number.
         EXPECT_NE(r.out.find("\nYTDSCOPE=1\n"), std::string::npos) << r.out;
         EXPECT_NE(r.out.find("\nYTDACCT=1010\n"), std::string::npos) << r.out;
       }},
      {"-o FILE.pdf", {"ledgerly", "request", "@", "TB", "-o", "@/tb.pdf"}, {}, 0, "", {},
       [](const std::string& c, const testing::ProgramRun& r) {
         // The first five bytes of a PDF file are its signature, so this tells a real PDF from
         // report text saved under that name.
         EXPECT_EQ(read_file(c + "/tb.pdf").substr(0, 5), "%PDF-");
         EXPECT_EQ(r.out, "");  // nothing else delivered
       }},
      {"-o FILE.txt", {"ledgerly", "request", "@", "TB", "-o", "@/tb.txt"}, {}, 0, "", {},
       [](const std::string& c, const testing::ProgramRun&) {
         const std::string text = read_file(c + "/tb.txt");
         EXPECT_NE(text.find("T R I A L   B A L A N C E"), std::string::npos);
         EXPECT_EQ(text.find('\x1b'), std::string::npos);
       }},
      {"-o any other name: the printer bytes", {"ledgerly", "request", "@", "TB", "-o", "@/tb.prn"}, {}, 0, "", {},
       [](const std::string& c, const testing::ProgramRun&) {
         // A name ending in neither .pdf nor .txt gets the bytes of the client's report.txt
         // without conversion.
         EXPECT_EQ(read_file(c + "/tb.prn"), read_file(c + "/report.txt"));
       }},
      {"-o of a DET chain: the account's page, though the chain's last round empties report.txt",
       {"ledgerly", "request", "@", "DET", "--account", "1010", "-o", "@/det.txt"}, {}, 0, "", {},
       [](const std::string& c, const testing::ProgramRun&) {
         EXPECT_NE(read_file(c + "/det.txt").find("Detail of Account: 1010"), std::string::npos);
       }},
      {"a DET chain that ran an account, then Cancel", {"ledgerly", "request", "@", "DET", "--account", "1010", "--cancel"}, {"LEDGERLY_PRINTER="}, 0, ""},
      {"no chart of accounts: a warning, the run as the host runs it", {"ledgerly", "request", "@", "TB", "--mode", "X"}, {}, 0,
       "ledgerly: warning: @: no chart of accounts (GLCOA)", [](const std::string& c) { remove(c + "/GLCOA"); }},
      {"no statement configuration: a warning naming it and the folder, and no file made",
       {"ledgerly", "request", "@", "CIP", "--mode", "X"}, {"LEDGERLY_HOME=@/home"}, 0,
       "ledgerly: warning: no statement configuration QLCONFIG.F1 in @/home (LEDGERLY_HOME)",
       [](const std::string& c) { std::filesystem::create_directory(c + "/home"); },
       [](const std::string& c, const testing::ProgramRun&) { EXPECT_FALSE(file_exists(c + "/home/QLCONFIG.F1")); }},
      {"ledgerly alone: the command summary", {"ledgerly"}, {}, 0, "", {},
       [](const std::string&, const testing::ProgramRun& r) {
         EXPECT_NE(r.out.find("Subcommands:"), std::string::npos) << r.out;
         EXPECT_NE(r.out.find("Exit status:"), std::string::npos) << r.out;
       }},
      {"the fields of one report type", {"ledgerly", "request", "@", "tb", "--help"}, {}, 0, "", {},
       [](const std::string&, const testing::ProgramRun& r) {
         EXPECT_NE(r.out.find("TB: Trial Balance (entry TRIALBALANCE)"), std::string::npos) << r.out;
         EXPECT_NE(r.out.find("  --blank-lines 0-9        blank lines between accounts; types into 122 (default 0)"),
                   std::string::npos) << r.out;
       }},
      // 1: cancelled
      {"Cancel", {"ledgerly", "request", "@", "TB", "--cancel"}, {}, 1, ""},
      {"a DET chain cancelled at once", {"ledgerly", "request", "@", "DET", "--cancel"}, {}, 1, ""},
      // 2: usage
      {"an unknown subcommand", {"ledgerly", "frobnicate"}, {}, 2, "frobnicate"},
      {"an unknown option", {"ledgerly", "request", "@", "TB", "--frob"}, {}, 2, "--frob"},
      {"an unknown report code", {"ledgerly", "request", "@", "XYZ"}, {}, 2,
       "no report type 'XYZ'; the report types are JRNL LEDG TB CIP YTD GPA DET TAXSUM"},
      {"a near report code", {"ledgerly", "request", "@", "TBB"}, {}, 2, "did you mean TB?"},
      {"an unknown control id", {"ledgerly", "request", "@", "TB", "--type", "999=1"}, {}, 2,
       "edit box 999 is not part of the TB dialog"},
      {"an option of another dialog", {"ledgerly", "request", "@", "TB", "--sort", "J"}, {}, 2,
       "--sort is not part of the TB dialog"},
      {"LEDGERLY_TODAY=garbage", {"ledgerly", "request", "@", "TB"}, {"LEDGERLY_TODAY=garbage"}, 2,
       "LEDGERLY_TODAY=garbage is not a date"},
      {"LEDGERLY_PAPER=legal", {"ledgerly", "call", "TRIALBALANCE", "@", "X"}, {"LEDGERLY_PAPER=legal"}, 2,
       "LEDGERLY_PAPER=legal is not a paper"},
      {"render --paper legal", {"ledgerly", "render", "@/GLCOA", "--pdf", "@/x.pdf", "--paper", "legal"}, {}, 2, "legal"},
      // 3: the run failed
      {"a mistyped folder", {"ledgerly", "request", missing, "TB"}, {}, 3, "ledgerly: " + missing + ": no client here (no CLIENT file)", {},
       [&](const std::string&, const testing::ProgramRun&) { EXPECT_FALSE(file_exists(missing)); }},
      {"an empty folder", {"ledgerly", "request", empty, "TB"}, {}, 3, "no client here",
       [&](const std::string&) { std::filesystem::create_directory(empty); },
       [&](const std::string&, const testing::ProgramRun&) { EXPECT_TRUE(std::filesystem::is_empty(empty)); }},
      {"no CLIENT file", {"ledgerly", "request", "@", "TB"}, {}, 3, "no client here (no CLIENT file)",
       [](const std::string& c) { remove(c + "/CLIENT"); },
       [](const std::string& c, const testing::ProgramRun&) { EXPECT_FALSE(file_exists(c + "/report.txt")); }},
      {"call on a missing client", {"ledgerly", "call", "TRIALBALANCE", missing, "X"}, {}, 3, "no client here"},
      {"open on a missing client", {"ledgerly", "open", missing}, {}, 3, "no client here"},
      {"the report not written whole", {"ledgerly", "request", "@", "TB", "--mode", "X"}, {}, 3,
       "The report could not be written", [](const std::string& c) { std::filesystem::create_directory(c + "/report.txt"); }},
      {"a PDF path in a missing folder", {"ledgerly", "request", "@", "TB", "--mode", "P"},
       {"LEDGERLY_PRINTER=x*PDF*@/no/such/tb.pdf"}, 3, "Nothing was printed: cannot write"},
      {"an unreachable print server", {"ledgerly", "request", "@", "TB", "--mode", "P"}, {"LEDGERLY_PRINTER=x*LPT1*"}, 3,
       "cannot be reached"},
      {"no printer chosen", {"ledgerly", "request", "@", "TB", "--mode", "P"}, {}, 3, "no printer was chosen"},
      {"a viewer that cannot be found", {"ledgerly", "request", "@", "TB"}, {"LEDGERLY_VIEWER=/no/such/viewer"}, 3,
       "could not start /no/such/viewer"},
      {"a viewer that fails", {"ledgerly", "request", "@", "TB"}, {"LEDGERLY_VIEWER=false"}, 3, "false ended with status 1"},
      {"-o into a missing folder", {"ledgerly", "request", "@", "TB", "-o", "@/no/such/tb.txt"}, {}, 3, "cannot write"},
  };
  for (const Row& row : rows) {
    // Adds the row's description to any failure reported while the row runs, including those
    // raised inside its check.
    SCOPED_TRACE(row.what);
    run(row);
    // Each row starts from the demo client as written.
    remove(client);
    // Fatal, since without a client the remaining rows would fail for a reason that is not their
    // own.
    ASSERT_EQ(run_program({"ledgerly", "demo", client}).status, 0);
  }
}

// 75: another run holds the client past the wait.
TEST_F(ExitStatus, AClientThatStaysBusy) {
  FakePlatform platform;
  RunContext other(platform);
  // Taken through a second context and kept in scope to the end of the test, so all the runs below
  // meet a client that is in use.
  const ClientLock held(other, client);
  // If the lock had not been obtained, the runs below would find the client free and their results
  // would mean nothing.
  ASSERT_TRUE(held.held());
  // The wait is the context's setting: a fifth of a second here.
  const std::vector<std::string> wait = {"LEDGERLY_LOCK_WAIT=0.2"};
  run({"busy request", {"ledgerly", "request", "@", "TB", "--mode", "X"}, wait, 75, "this run ends"});
  run({"busy call", {"ledgerly", "call", "TRIALBALANCE", "@", "X"}, wait, 75, "this run ends"});
  // Export ends with the same status 75 as request and call but words its message differently.
  run({"busy export", {"ledgerly", "export", "@", "TB"}, wait, 75, "the client stays busy"});
  // The client is still locked here, yet 2 is expected and not 75: a bad setting is reported as
  // wrong usage instead of being waited on.
  run({"a wait that is no number", {"ledgerly", "request", "@", "TB"}, {"LEDGERLY_LOCK_WAIT=soon"}, 2,
       "LEDGERLY_LOCK_WAIT=soon is not a number of seconds"});
}

}  // namespace
}  // namespace qlrpt
