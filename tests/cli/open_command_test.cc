// `ledgerly open`: the report menu at the terminal, driven by keys on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/report_type.h"
#include "entry/report_request.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_session.h"

namespace qlrpt {
namespace {

using testing::TerminalSession;
namespace keys = testing::keys;

constexpr std::string_view kStubPagerEnd = "-- stub pager: Enter closes --";

struct OpenMenu : ::testing::Test {
  OpenMenu() {
    EXPECT_EQ(testing::run_program({"ledgerly", "demo", dir.file("DEMO")}).status, 0);
    // The viewer a person would read the report in: shows the head of the
    // file, narrow enough not to scroll, and waits for Enter.
    testing::write_file(pager, "#!/bin/sh\nhead -n 4 \"$1\" | cut -c 1-79\necho '" + std::string(kStubPagerEnd) +
                                   "'\nread answer\n");
    std::filesystem::permissions(pager, std::filesystem::perms::owner_all);
  }

  std::vector<std::string> env() const { return {"LEDGERLY_TODAY=2026-12-21", "LEDGERLY_VIEWER=" + pager}; }

  testing::TempDir dir;
  std::string pager = dir.file("pager");
};

// Runs the trial balance from the menu by its digit, answers its dialog
// with key and waits for the menu's word on the outcome.
void answer_trial_balance(TerminalSession& t, std::string_view key, std::string_view outcome) {
  t.send("3");
  ASSERT_TRUE(t.wait_for("Blank lines between accounts (0-9)")) << t.screen();
  t.send(key);
  ASSERT_TRUE(t.wait_for(outcome)) << t.screen();
}

TEST_F(OpenMenu, ListsEveryReportTypeAndRunsTheTrialBalanceIntoThePager) {
  TerminalSession t({"ledgerly", "open", "DEMO"}, env(), dir.path());
  ASSERT_TRUE(t.wait_for("Ledgerly Reports")) << t.screen();
  EXPECT_GE(t.find("HARBOUR HARDWARE SUPPLY CO.").row, 0) << t.screen();
  EXPECT_GE(t.find("Period ending 11/30/26").row, 0) << t.screen();
  EXPECT_GE(t.find("Output:  [screen]").row, 0) << t.screen();
  // Every type under its dialog title; those the library has no report for
  // yet are marked, whichever they are today.
  for (const ReportType& type : report_types()) {
    const int row = t.find(type.title).row;
    ASSERT_GE(row, 0) << type.title << "\n" << t.screen();
    const bool marked = t.line(row).find("not available") != std::string::npos;
    EXPECT_EQ(marked, !has_report(library_report_entries(), type)) << t.line(row);
  }

  // Down twice from the journal, then Enter: the trial balance's dialog.
  t.send(keys::kDown);
  t.send(keys::kDown);
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for("Blank lines between accounts (0-9)")) << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for(kStubPagerEnd)) << t.screen();
  EXPECT_GE(t.find("T R I A L   B A L A N C E").row, 0) << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for("Trial Balance: done")) << t.screen();

  // Esc in the dialog cancels and the menu says so.
  answer_trial_balance(t, keys::kEscape, "Trial Balance: cancelled");
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_LT(t.find("Ledgerly Reports").row, 0) << "the shell's screen is back:\n" << t.screen();
}

TEST_F(OpenMenu, PdfOutputAsksNoPrinter) {
  const std::string log = dir.file("print.log");
  auto vars = env();
  vars.push_back("LEDGERLY_PRINT_LOG=" + log);
  TerminalSession t({"ledgerly", "open", "DEMO"}, vars, dir.path());
  ASSERT_TRUE(t.wait_for("Output:  [screen]")) << t.screen();
  t.send(keys::kLeft);
  ASSERT_TRUE(t.wait_for("[PDF]")) << t.screen();
  answer_trial_balance(t, keys::kEnter, "The report was saved as");
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for("Trial Balance: done")) << t.screen();
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 0);
  const std::string printed = testing::read_file(log);
  EXPECT_TRUE(printed.ends_with("report.txt,PDF,, /80 /ZM\n")) << printed;
  // Named after the report and its period, so the next one overwrites nothing.
  EXPECT_TRUE(testing::file_exists(dir.file("DEMO/TB-2026-11.pdf")));
  EXPECT_FALSE(testing::file_exists(dir.file("DEMO/report.pdf")));
}

// At 40 x 12 the menu shows what fits, marks that more lies below and
// scrolls to the last report type.
TEST_F(OpenMenu, ScrollsWhenTheTerminalIsShort) {
  TerminalSession t({"ledgerly", "open", "DEMO"}, env(), dir.path(), 12, 40);
  const std::span<const ReportType> types = report_types();
  ASSERT_TRUE(t.wait_for(types.front().title)) << t.screen();
  EXPECT_LT(t.find(types.back().title).row, 0) << t.screen();
  EXPECT_GE(t.find(" v ").row, 0) << t.screen();
  for (std::size_t i = 1; i < types.size(); ++i) t.send(keys::kDown);
  ASSERT_TRUE(t.wait_for(types.back().title)) << t.screen();
  EXPECT_LT(t.find(types.front().title).row, 0) << t.screen();
  EXPECT_GE(t.find(" ^ ").row, 0) << t.screen();
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST_F(OpenMenu, WithoutAClientListsTheClientDirectoriesHere) {
  std::filesystem::create_directory(dir.file("notes"));  // no CLIENT file: not listed
  TerminalSession t({"ledgerly", "open"}, env(), dir.path());
  ASSERT_TRUE(t.wait_for("Choose a client")) << t.screen();
  const int row = t.find("DEMO").row;
  ASSERT_GE(row, 0) << t.screen();
  EXPECT_NE(t.line(row).find("HARBOUR HARDWARE SUPPLY CO."), std::string::npos) << t.line(row);
  EXPECT_LT(t.find("notes").row, 0) << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for("Period ending 11/30/26")) << t.screen();
  // Leaving the menu goes back to the list, and leaving that ends.
  t.send(keys::kEscape);
  ASSERT_TRUE(t.wait_for("Choose a client")) << t.screen();
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST_F(OpenMenu, NoClientOrNoTerminalSaysSo) {
  testing::TempDir empty;
  TerminalSession t({"ledgerly", "open"}, env(), empty.path());
  EXPECT_EQ(t.wait_exit(), 3);
  EXPECT_GE(t.find("no client directories").row, 0) << t.screen();

  const auto piped = testing::run_program({"ledgerly", "open", dir.file("DEMO")});
  EXPECT_EQ(piped.status, 2);
  EXPECT_NE(piped.err.find("needs a terminal"), std::string::npos) << piped.err;
}

}  // namespace
}  // namespace qlrpt

namespace qlrpt {
namespace {

// The default pager on a terminal narrower than the 132-column trial
// balance: less -RS keeps each report line on one screen line, and its
// prompt names the report and the client.
TEST(DefaultPager, KeepsWideLinesWholeAndNamesTheReport) {
  if (!testing::has_tool("less")) GTEST_SKIP() << "less is not installed";
  testing::TempDir dir;
  ASSERT_EQ(testing::run_program({"ledgerly", "demo", dir.file("c1")}).status, 0);
  TerminalSession t({"ledgerly", "request", "c1", "TB", "--mode", "S", "--ok"},
                    {"LEDGERLY_VIEWER=", "PAGER=", "LESS=", "LEDGERLY_TODAY=2026-12-21"}, dir.path(), 24, 100);
  ASSERT_TRUE(t.wait_for("Trial Balance (c1)")) << t.screen();
  const int title = t.find("T R I A L   B A L A N C E").row;
  ASSERT_GE(title, 0) << t.screen();
  // The heading's first line is not wrapped onto the next screen line.
  EXPECT_EQ(t.find("ID: c1").row, t.find("HARBOUR HARDWARE SUPPLY CO.").row + 1) << t.screen();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
}  // namespace qlrpt
