/*
 * Follows a report from the printer choice to the print job. The choice text is split at its stars
 * into fields, which become both a job with separate members and one joined command line;
 * PRINTFILE then asks for the choice, closes the open files and hands over the job or refuses it.
 * The fake platform records each of these steps as an event, so the tests can check their order.
 */
#include "output/delivery.h"

#include <gtest/gtest.h>

#include "core/run_context.h"
#include "platform/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

// The text before the first star is not used. A last field of N gives /NP; Y or no such field
// gives /ZM. JRNL and TB add /80. Without /NP the options begin with a blank, as in ", /80 /ZM".
TEST(PrintCommand, JoinsPathFieldsAndOptionWords) {
  struct Case {
    std::string_view choice;
    std::string_view type;
    std::string_view want;
  };
  const Case cases[] = {
      {"x*LPT1:*drv*N", "JRNL", "C\\report.txt,LPT1,drv,/NP /80"},
      {"x*LPT1*drv*Y", "GPA", "C\\report.txt,LPT1,drv, /ZM"},
      {"x*LPT2:", "TB", "C\\report.txt,LPT2,, /80 /ZM"},
      {"x*LPT1::*drv", "CIP", "C\\report.txt,LPT1:,drv, /ZM"},  // only the last ":" goes
      {"x*PRN*d*N", "", "C\\report.txt,PRN,d,/NP"},            // no request yet: no /80
      {"", "TB", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(print_command("C\\report.txt", c.choice, c.type), c.want) << c.choice;
}

// The joined command cannot be split back at its commas when the path or a field holds one, so the
// job's own members have to carry the exact values.
TEST(PrintJob, KeepsTheFieldsApartFromTheCommand) {
  const std::optional<PrintJob> job = print_job("C:\\A, B\\report.txt", "x*LPT1:*d,rv*N", "JRNL");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->path, "C:\\A, B\\report.txt");  // a comma in the path splits nothing
  EXPECT_EQ(job->printer, "LPT1");
  EXPECT_EQ(job->field3, "d,rv");
  EXPECT_EQ(job->options, (std::vector<std::string>{"/NP", "/80"}));
  EXPECT_EQ(job->command, "C:\\A, B\\report.txt,LPT1,d,rv,/NP /80");
  EXPECT_EQ(print_job("p", "x*LPT2", "GPA")->options, std::vector<std::string>{"/ZM"});
  // An empty choice yields no job at all, not a job with empty fields.
  EXPECT_FALSE(print_job("p", "", "TB"));
}

TEST(PrintJob, TitledWithTheReportAndTheClient) {
  // The client name comes padded with blanks, which must not reach the title.
  EXPECT_EQ(print_job_title("TB", "HARBOUR HARDWARE SUPPLY CO.        "), "Trial Balance - HARBOUR HARDWARE SUPPLY CO.");
  EXPECT_EQ(print_job_title("JRNL", "ACME"), "Journal - ACME");
  EXPECT_EQ(print_job_title("", ""), "Report");
}

TEST(Printfile, ClosesEveryFileAndPrintsTheCommand) {
  testing::TempDir dir;
  FakePlatform platform;
  RunContext ctx(platform);
  ctx.state().RPTTYPE = "TB";
  platform.printer_choice = "x*LPT1:*drv*N";
  // Left open on purpose, so that the check below shows PRINTFILE closing it.
  ctx.files().open_output(15, dir.path() + "\\report.txt");
  PRINTFILE(ctx, dir.path() + "\\report.txt");
  EXPECT_FALSE(ctx.files().is_open(15));
  ASSERT_EQ(platform.events.size(), 2u);
  EXPECT_EQ(platform.events[0], "printer " + dir.path() + "\\report.txt");
  EXPECT_EQ(platform.events[1], "print " + dir.path() + "\\report.txt,LPT1,drv,/NP /80");
  ASSERT_EQ(platform.print_jobs.size(), 1u);
  EXPECT_EQ(platform.print_jobs[0].title, "Trial Balance");  // no client loaded
}

TEST(Printfile, AnEmptyChoicePrintsNothingButStillClosesFiles) {
  testing::TempDir dir;
  FakePlatform platform;
  RunContext ctx(platform);
  ctx.files().open_output(15, dir.path() + "\\report.txt");
  PRINTFILE(ctx, dir.path() + "\\report.txt");
  EXPECT_FALSE(ctx.files().is_open(15));
  // The one event is the question for the printer; no print follows it.
  EXPECT_EQ(platform.events.size(), 1u);
}

TEST(Printfile, AControlCharacterInTheChoiceOrPathRefusesTheJob) {
  struct Case { std::string choice; std::string path; };
  // The last path holds a NUL, so its length of 14 is given; built from the pointer alone, the
  // string would end after "C".
  const Case cases[] = {
      {"x*LPT1\n/tmp/evil*drv*N", "C\\report.txt"},  // a second command line
      {"x*LPT1*d\rrv", "C\\report.txt"},
      {"x*LPT1*drv", "C\nD\\report.txt"},
      {"x*LPT1*drv", std::string("C\0x\\report.txt", 14)},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    RunContext ctx(platform);
    platform.printer_choice = c.choice;
    PRINTFILE(ctx, c.path);
    // The question and then the refusal: no print event may appear.
    ASSERT_EQ(platform.events.size(), 2u) << c.choice;
    EXPECT_EQ(platform.events[1], "message [Ledgerly] " + std::string(kControlCharacterRefusal)) << c.choice;
  }
}

}  // namespace
}  // namespace qlrpt
