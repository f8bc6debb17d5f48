// The options dialog, its message boxes and the printer list as a person at
// the terminal sees and uses them: the real ledgerly on a pseudo-terminal,
// keys sent, the screen read back.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/hand_off.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_session.h"

namespace qlrpt {
namespace {

using testing::ScreenPosition;
using testing::TerminalSession;
namespace keys = testing::keys;

constexpr std::string_view kInvalid = "Invalid Parameters for report";

struct TerminalDialog : ::testing::Test {
  TerminalDialog() { EXPECT_EQ(testing::run_program({"ledgerly", "demo", client}).status, 0); }

  std::vector<std::string> env(std::vector<std::string> more = {}) const {
    // No print server: the printer list holds "PDF file" and "do not print".
    more.insert(more.end(), {"LEDGERLY_TODAY=2026-12-21", "LEDGERLY_VIEWER=true", "LEDGERLY_PRINT_LOG=" + print_log,
                             "CUPS_SERVER=" + dir.file("no-cups.sock")});
    return more;
  }
  std::vector<std::string> request(const std::string& type, std::vector<std::string> more = {}) const {
    more.insert(more.begin(), {"ledgerly", "request", client, type});
    return more;
  }
  std::string report() const { return client + "/report.txt"; }

  testing::TempDir dir;
  std::string client = dir.file("demo");
  std::string print_log = dir.file("print.log");
};

// On 80 x 24 the dialog's box (52 columns) starts at column 14; a control
// at x dialog units stands at column 15 + x / 4, on the line through its
// middle.
constexpr int column_of(int x_units) { return 15 + x_units / 4; }

ScreenPosition on_ok_button(const TerminalSession& t) { return {t.find("[ OK ]").row, t.find("[ OK ]").col + 2}; }

TEST_F(TerminalDialog, TrialBalanceFilledByKeysWritesWhatTheScriptWrites) {
  const auto scripted = testing::run_program(
      {"ledgerly", "request", client, "TB", "--type", "122=2", "--type", "123=N", "--ok"}, env());
  ASSERT_EQ(scripted.status, 0) << scripted.err;
  const std::string want = testing::read_file(report());
  std::remove(report().c_str());

  TerminalSession t(request("TB"), env());
  ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
  // The labels are shown whole, though wider than their controls, and the
  // focus starts at the end of the report date.
  for (std::string_view label : {"Enter Report Date", "Blank lines between accounts (0-9)",
                                 "Print accounts with Zero balnace (Y/N)", "[ OK ]", "[ Cancel ]"})
    EXPECT_GE(t.find(label).row, 0) << label << "\n" << t.screen();
  EXPECT_EQ(t.text_after("Enter Report Date"), "113026");
  EXPECT_TRUE(t.wait_cursor({t.find("113026").row, column_of(140) + 6})) << t.screen();

  // Each box's text is selected when it gets the focus: typing replaces it.
  const int blank_row = t.find("Blank lines").row, zero_row = t.find("Zero balnace").row;
  t.send(keys::kTab);
  t.send("2");
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("(0-9)") == "2"; })) << t.screen();
  EXPECT_EQ(t.cursor(), (ScreenPosition{blank_row, column_of(168) + 1}));
  t.send(keys::kTab);
  t.send("N");
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("(Y/N)") == "N"; })) << t.screen();
  EXPECT_EQ(t.cursor(), (ScreenPosition{zero_row, column_of(168) + 1}));
  // A box that does not scroll takes no more than fits: three characters.
  t.send(keys::kBackTab);
  t.send("\x7f" "1234");
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("(0-9)") == "123"; })) << t.screen();
  t.send("\x7f\x7f\x7f" "2");
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("(0-9)") == "2"; })) << t.screen();

  t.send(keys::kEnter);
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_EQ(testing::read_file(report()), want);
}

TEST_F(TerminalDialog, ReportDateBoxScrollsToTheCursor) {
  TerminalSession t(request("TB"), env());
  ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
  // Ten cells wide, any length typed: the cursor keeps in view.
  t.send("1234567890AB");
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("Enter Report Date") == "4567890AB"; })) << t.screen();
  EXPECT_EQ(t.cursor().col, column_of(140) + 9);
  t.send("\x1bOH");  // Home
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("Enter Report Date") == "1234567890"; })) << t.screen();
  EXPECT_EQ(t.cursor().col, column_of(140));
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 1);
}

TEST_F(TerminalDialog, OptionButtonsMoveByArrowsAndTheHandlerMovesTheFocus) {
  TerminalSession t(request("YTD", {"--show-state"}), env());
  ASSERT_TRUE(t.wait_for("(*) Print all accounts")) << t.screen();
  t.send(keys::kTab);
  t.send(keys::kDown);
  // "Print 1 account" chosen; its handler puts the focus in the account box.
  ASSERT_TRUE(t.wait_for("(*) Print 1 account")) << t.screen();
  EXPECT_GE(t.find("( ) Print all accounts").row, 0);
  EXPECT_TRUE(t.wait_cursor({t.find("Account to print").row, column_of(100)})) << t.screen();
  // No account yet: refused, and the focus comes back to the box.
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for(kInvalid)) << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_gone(kInvalid)) << t.screen();
  t.send("1000");
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("Account to print") == "1000"; })) << t.screen();
  t.send(keys::kEnter);
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_GE(t.find("YTDACCT=1000").row, 0) << t.screen();
}

TEST_F(TerminalDialog, EscapeCancelsTheRequest) {
  TerminalSession t(request("TB", {"--show-state"}), env());
  ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 1) << t.screen();  // "X" came back
  EXPECT_GE(t.find("CANCELLED=1").row, 0) << t.screen();
  EXPECT_FALSE(testing::file_exists(report()));
}

TEST_F(TerminalDialog, RefusedRecordRangeKeepsTheDialogWithTheHandlersFocus) {
  TerminalSession t(request("JRNL"), env());
  ASSERT_TRUE(t.wait_for("Print Journal")) << t.screen();
  t.send(keys::kTab);
  t.send(keys::kTab);
  t.send("5");
  t.send(keys::kTab);
  t.send("3");
  ASSERT_TRUE(t.wait_until([&] { return t.text_after("Ending Record Number to print") == "3"; })) << t.screen();
  EXPECT_EQ(t.text_after("Beginning Record Number to print"), "5");
  const ScreenPosition range_end{t.find("Ending Record").row, column_of(160) + 1};
  EXPECT_EQ(t.cursor(), range_end);

  // Enter in the box is the default command: refused, the box drawn over
  // the dialog, dismissed by each of its keys; the focus stays in the box.
  for (std::string_view dismiss : {keys::kEnter, std::string_view(" "), keys::kEscape}) {
    t.send(keys::kEnter);
    ASSERT_TRUE(t.wait_for(kInvalid)) << t.screen();
    EXPECT_TRUE(t.wait_cursor(on_ok_button(t))) << "on the box's OK\n" << t.screen();
    t.send(dismiss);
    ASSERT_TRUE(t.wait_gone(kInvalid)) << t.screen();
    EXPECT_GE(t.find("Print Journal").row, 0);
    EXPECT_TRUE(t.wait_cursor(range_end)) << t.screen();
  }

  // OK pressed on its button: refused too, and the focus is on OK, where
  // the click put it.
  t.send(keys::kTab);
  ASSERT_TRUE(t.wait_cursor(on_ok_button(t))) << t.screen();
  const ScreenPosition ok_button = t.cursor();
  t.send(" ");
  ASSERT_TRUE(t.wait_for(kInvalid)) << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_gone(kInvalid)) << t.screen();
  EXPECT_TRUE(t.wait_cursor(ok_button)) << t.screen();

  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 1);
}

TEST_F(TerminalDialog, TypedDateProposesThePriorPeriodsRange) {
  const auto scripted = testing::run_program(
      {"ledgerly", "request", client, "JRNL", "--type", "101=103126", "--cancel", "--show-state"}, env());
  const std::size_t at = scripted.out.find("\nRECTO=");
  ASSERT_NE(at, std::string::npos) << scripted.out;
  const std::string proposed = scripted.out.substr(at + 7, scripted.out.find('\n', at + 1) - at - 7);

  TerminalSession t(request("JRNL"), env());
  ASSERT_TRUE(t.wait_for("Print Journal")) << t.screen();
  t.send("103126");
  ASSERT_TRUE(t.wait_for("Print Prior Period")) << t.screen();
  EXPECT_TRUE(t.wait_until([&] { return t.text_after("Ending Record Number to print") == proposed; }))
      << proposed << "\n" << t.screen();
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 1);
}

TEST_F(TerminalDialog, AccountDetailChainShowsOneDialogPerAccount) {
  // Two accounts with transactions, each detail handed to the printer the
  // environment names (and logged; no print server answers here).
  TerminalSession t(request("DET"), env({"LEDGERLY_PRINTER=x*LPT1:*drv*N"}));
  // The 52 x 11 box from line 6: the account box on line 8.
  const ScreenPosition box_start{8, column_of(140)};
  for (std::string_view account : {"1010", "1100"}) {
    // A fresh dialog each time: the box empty, the cursor at its start.
    ASSERT_TRUE(t.wait_for("Print Transaction Detail")) << t.screen();
    ASSERT_TRUE(t.wait_cursor(box_start)) << t.screen();
    EXPECT_EQ(t.text_after("Enter Account Number"), "");
    t.send(account);
    ASSERT_TRUE(t.wait_cursor({box_start.row, box_start.col + 4})) << t.screen();
    EXPECT_EQ(t.text_after("Enter Account Number"), account);
    t.send(keys::kEnter);
    // No print server here: the hand-off says so, and the chain goes on.
    ASSERT_TRUE(t.wait_for("Nothing was printed")) << t.screen();
    t.send(keys::kEnter);
    ASSERT_TRUE(t.wait_gone(account)) << t.screen();
  }
  ASSERT_TRUE(t.wait_for("Enter Account Number")) << t.screen();
  t.send(keys::kEscape);
  // The chain ran its accounts, but nothing reached a printer.
  EXPECT_EQ(t.wait_exit(), 3);
  const std::string print = client + "\\report.txt,LPT1,drv,/NP\n";
  EXPECT_EQ(testing::without_hand_off_folders(testing::read_file(print_log)), print + print);
}

TEST_F(TerminalDialog, PrinterListAnswersWithTheChosenDestinationsChoice) {
  struct Case {
    std::string_view keys;
    std::string printed;  // the end of the print command; empty: nothing printed
  };
  const Case cases[] = {
      {"1", ",PDF,, /80 /ZM"},
      {"\x1bOB\r", ""},
      {keys::kEscape, ""},
  };
  for (const Case& c : cases) {
    std::remove(print_log.c_str());
    TerminalSession t(request("TB", {"--mode", "P"}), env());
    ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
    t.send(keys::kEnter);
    ASSERT_TRUE(t.wait_for("do not print")) << t.screen();
    EXPECT_GE(t.find("PDF file").row, 0);
    // The path as a person reads it here (the run's own hand-off of the
    // report), and the reason the list holds no printer.
    const int asked = t.find("Print " + client + "/.ledgerly-handoff-").row;
    ASSERT_GE(asked, 0) << t.screen();
    EXPECT_NE(testing::without_hand_off_folders(t.line(asked)).find("Print " + client + "/report.txt"), std::string::npos)
        << t.screen();
    EXPECT_GE(t.find("No printer is set up: add a CUPS queue (lpadmin),").row, 0) << t.screen();
    EXPECT_GE(t.find("or map one in ~/.config/ledgerly/printers.").row, 0) << t.screen();
    t.send(c.keys);
    if (!c.printed.empty()) {
      // The PDF's place is told in a message box.
      ASSERT_TRUE(t.wait_for("The report was saved as")) << t.screen();
      t.send(keys::kEnter);
    }
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
    const std::string log = testing::file_exists(print_log) ? testing::read_file(print_log) : "";
    if (c.printed.empty())
      EXPECT_EQ(log, "") << c.keys;
    else
      EXPECT_TRUE(log.ends_with("report.txt" + c.printed + "\n")) << log;
    // Named after the report and its period, beside the report.
    EXPECT_EQ(testing::file_exists(client + "/TB-2026-11.pdf"), !c.printed.empty()) << c.keys;
    std::remove((client + "/TB-2026-11.pdf").c_str());
  }
}

// F1 shows the dialog's keys wherever the focus is; ? and h do where they
// are not text, so that an edit box still takes them. The keys are named on
// the box's last line.
TEST_F(TerminalDialog, KeyListLeavesTheEditBoxItsLetters) {
  constexpr std::string_view kKeyLine = "Tab, S-Tab  next, previous field";
  TerminalSession t(request("TB", {"--show-state"}), env());
  ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
  const ScreenPosition hint = t.find(" Tab: next  Enter: OK  Esc: cancel  F1: keys ");
  EXPECT_EQ(hint.row, t.find(" Trial Balance ").row + 17) << "on the box's last line\n" << t.screen();

  t.send("?h");
  ASSERT_TRUE(t.wait_until([&] { return t.text_after("Enter Report Date") == "?h"; })) << t.screen();
  EXPECT_LT(t.find(kKeyLine).row, 0) << t.screen();
  t.send(keys::kF1);
  ASSERT_TRUE(t.wait_for(kKeyLine)) << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_gone(kKeyLine)) << t.screen();
  EXPECT_EQ(t.text_after("Enter Report Date"), "?h");

  // On OK the letters open the list; Esc closes it and not the dialog.
  for (std::string_view key : {std::string_view("?"), std::string_view("h")}) {
    t.send(keys::kBackTab);
    t.send(keys::kBackTab);  // OK, from the report date
    ASSERT_TRUE(t.wait_cursor(on_ok_button(t))) << t.screen();
    t.send(key);
    ASSERT_TRUE(t.wait_for(kKeyLine)) << key << "\n" << t.screen();
    t.send(keys::kEscape);
    ASSERT_TRUE(t.wait_gone(kKeyLine)) << t.screen();
    ASSERT_TRUE(t.wait_cursor(on_ok_button(t))) << "the dialog is still there\n" << t.screen();
    t.send(keys::kTab);
    t.send(keys::kTab);  // back to the report date
  }
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 1) << t.screen();
}

// Below the dialog's own size each line of controls follows the last, a
// control that does not fit goes to the next line and a long label is
// broken at blanks or commas: every prompt whole at 40 x 12.
TEST_F(TerminalDialog, EveryDialogFitsFortyByTwelve) {
  struct Case {
    std::string code;
    std::vector<std::string_view> shown;
  };
  const Case cases[] = {
      {"JRNL", {"Enter Report Date 113026", "Sort Journal by: (N,J,E,R) N", "(N=None,J=Journal,E=Explanation,",
                "R=Reference)", "Beginning Record Number to print", "Ending Record Number to print"}},
      {"TB", {"Blank lines between accounts (0-9)", "Print accounts with Zero balnace", "(Y/N) Y"}},
      {"CIP", {"Report Type 1", "( 1=M-T-D & Y-T-D,  2=Compararitive", "3=3 column Y-T-D )"}},
      {"YTD", {"(*) Print all accounts", "( ) Print 1 account", "Account to print"}},
      {"DET", {"Enter Account Number"}},
  };
  for (const Case& c : cases) {
    TerminalSession t(request(c.code), env(), {}, 12, 40);
    ASSERT_TRUE(t.wait_for("[ OK ]  [ Cancel ]")) << c.code << "\n" << t.screen();
    for (std::string_view text : c.shown) EXPECT_GE(t.find(text).row, 0) << text << "\n" << t.screen();
    EXPECT_GE(t.find(" Tab Enter:OK Esc:cancel F1:keys ").row, 0) << t.screen();
    t.send(keys::kEscape);
    EXPECT_EQ(t.wait_exit(), 1);
  }

  // Filled in by the same keys as on a large screen, it writes the same.
  const auto scripted = testing::run_program(
      {"ledgerly", "request", client, "TB", "--type", "122=2", "--type", "123=N", "--ok"}, env());
  ASSERT_EQ(scripted.status, 0) << scripted.err;
  const std::string want = testing::read_file(report());
  std::remove(report().c_str());
  TerminalSession t(request("TB"), env(), {}, 12, 40);
  ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
  t.send(keys::kTab);
  t.send("2");
  // The box went to the next line, at the right.
  const int box_row = t.find("Blank lines").row + 1;
  ASSERT_TRUE(t.wait_until([&] { return t.find(" 2   ").row == box_row; })) << t.screen();
  EXPECT_EQ(t.cursor(), (ScreenPosition{box_row, 35})) << "after the 2\n" << t.screen();
  t.send(keys::kTab);
  t.send("N");
  ASSERT_TRUE(t.wait_for("(Y/N) N")) << t.screen();
  t.send(keys::kEnter);
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  EXPECT_EQ(testing::read_file(report()), want);
}

TEST_F(TerminalDialog, SmallTerminalSaysSoUntilResized) {
  TerminalSession t(request("TB"), env(), {}, 10, 30);
  ASSERT_TRUE(t.wait_for("The terminal is too small.")) << t.screen();
  EXPECT_TRUE(t.wait_for("it has 30 and 10.")) << t.screen();
  t.resize(24, 80);
  ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 1);
}

TEST_F(TerminalDialog, ColoursOnlyWithoutNoColor) {
  for (const bool no_color : {false, true}) {
    TerminalSession t(request("TB"), env({no_color ? "NO_COLOR=1" : "NO_COLOR="}));
    ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
    EXPECT_EQ(t.has_colour(), !no_color);
    t.send(keys::kEscape);
    EXPECT_EQ(t.wait_exit(), 1);
  }
}

TEST_F(TerminalDialog, CtrlCGivesTheScreenBack) {
  TerminalSession t(request("TB"), env());
  ASSERT_TRUE(t.wait_for("Trial Balance")) << t.screen();
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 128 + SIGINT);
  EXPECT_LT(t.find("Trial Balance").row, 0) << "the shell's screen is back:\n" << t.screen();
}

TEST_F(TerminalDialog, ScriptedActionsNeverDrawTheDialog) {
  TerminalSession t(request("JRNL", {"--type", "110=5", "--type", "112=3", "--enter", "--cancel"}), env());
  EXPECT_EQ(t.wait_exit(), 1);
  // The refusal went to standard error as a line, as without a terminal.
  EXPECT_GE(t.find("ledgerly: [Print Journal] Invalid Parameters for report").row, 0) << t.screen();
  EXPECT_LT(t.find("Beginning Record Number").row, 0) << t.screen();
}

}  // namespace
}  // namespace qlrpt
