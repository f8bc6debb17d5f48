// `ledgerly open`: the report menu at the terminal, driven by keys on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/report_type.h"
#include "entry/report_request.h"
#include "testing/client_builder.h"
#include "tests/support/pdf_text.h"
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

// Every file of a folder and its bytes.
std::map<std::string, std::string> folder_files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().filename().string()] = testing::read_file(e.path().string());
  return files;
}

// The key list comes up on each of its keys and goes with Enter or Esc.
void expect_key_list(TerminalSession& t, std::string_view line) {
  for (std::string_view key : {std::string_view("?"), std::string_view("h"), keys::kF1}) {
    t.send(key);
    ASSERT_TRUE(t.wait_for(line)) << key << "\n" << t.screen();
    EXPECT_GE(t.find(" Keys ").row, 0) << t.screen();
    t.send(key == keys::kF1 ? keys::kEscape : keys::kEnter);
    ASSERT_TRUE(t.wait_gone(line)) << t.screen();
  }
}

TEST_F(OpenMenu, KeyListAndExportFromTheMenu) {
  TerminalSession t({"ledgerly", "open", "DEMO"}, env(), dir.path());
  ASSERT_TRUE(t.wait_for("Output:  [screen]")) << t.screen();
  EXPECT_GE(t.find(" Enter: run  Left/Right: output  e: export  ?: keys  Esc: leave ").row, 0) << t.screen();
  expect_key_list(t, "e           export: CSV, XLSX, PDF");
  ASSERT_TRUE(t.wait_for("Output:  [screen]")) << "the menu is back\n" << t.screen();

  // The rows, through the export run: the client's files stay as they are.
  const std::map<std::string, std::string> before = folder_files(dir.file("DEMO"));
  struct Case {
    std::string_view format_key;  // the option button's letter
    std::string file;
  };
  const Case cases[] = {{"c", "TB-2026-11.csv"}, {"x", "TB-2026-11.xlsx"}, {"p", "TB-2026-11.pdf"}};
  t.send(keys::kDown);
  t.send(keys::kDown);  // the trial balance
  for (const Case& c : cases) {
    t.send("e");
    ASSERT_TRUE(t.wait_for("Export Trial Balance")) << t.screen();
    EXPECT_GE(t.find(" Tab Enter:OK Esc:cancel F1:keys ").row, 0) << t.screen();
    // The folder typed the first time is offered again.
    if (&c == cases) {
      EXPECT_EQ(t.text_after("Folder"), "");
      // Without a folder OK is refused and the dialog stays.
      t.send(keys::kEnter);
      t.send("month/end");
      ASSERT_TRUE(t.wait_until([&] { return t.text_after("Folder") == "month/end"; })) << t.screen();
    } else {
      EXPECT_EQ(t.text_after("Folder"), "month/end") << t.screen();
    }
    t.send(keys::kTab);
    t.send(c.format_key);
    t.send(keys::kEnter);
    ASSERT_TRUE(t.wait_for("Trial Balance: saved as month/end/" + c.file)) << t.screen();
    EXPECT_TRUE(testing::file_exists(dir.file("month/end/" + c.file))) << c.file;
    if (c.format_key != "p") {
      EXPECT_EQ(folder_files(dir.file("DEMO")), before) << c.file;
    }
  }
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 0);

  // What the command line exports, byte for byte.
  const auto csv = testing::run_program({"ledgerly", "export", dir.file("DEMO"), "TB", "-f", "csv"}, env());
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(testing::read_file(dir.file("month/end/TB-2026-11.csv")), csv.out);
  EXPECT_TRUE(testing::read_file(dir.file("month/end/TB-2026-11.xlsx")).starts_with("PK\x03\x04"));
  const std::string pdf = dir.file("month/end/TB-2026-11.pdf");
  EXPECT_TRUE(testing::read_file(pdf).starts_with("%PDF-"));
  if (testing::has_tool("pdftotext")) {
    EXPECT_NE(testing::pdf_text(pdf).find("HARBOUR HARDWARE SUPPLY CO."), std::string::npos) << testing::pdf_text(pdf);
  }
}

// The transaction detail asks for its accounts in the export dialog; both
// go into one file, CSV as the command line's --account gives them.
TEST_F(OpenMenu, ExportOfTheDetailTakesItsAccounts) {
  TerminalSession t({"ledgerly", "open", "DEMO"}, env(), dir.path());
  ASSERT_TRUE(t.wait_for("Output:  [screen]")) << t.screen();
  t.send("\x1bOF");  // End: the tax summary
  t.send(keys::kUp);  // the detail
  for (std::string_view format : {"c", "p"}) {
    t.send("e");
    ASSERT_TRUE(t.wait_for("Export Transaction Detail")) << t.screen();
    if (format == "c") {
      // OK without accounts: refused, the cursor in their box.
      t.send("out");
      t.send(keys::kEnter);
      ASSERT_TRUE(t.wait_until([&] { return t.cursor().row == t.find("Accounts").row; })) << t.screen();
      t.send("1010,1100");
      ASSERT_TRUE(t.wait_until([&] { return t.text_after("Accounts") == "1010,1100"; })) << t.screen();
    } else {
      EXPECT_EQ(t.text_after("Accounts"), "1010 1100") << t.screen();
      t.send(keys::kTab);
      t.send(keys::kTab);
    }
    t.send("\x1b" + std::string(format));
    t.send(keys::kEnter);
    ASSERT_TRUE(t.wait_for("Transaction Detail: saved as out/DET-2026-11.")) << t.screen();
  }
  t.send(keys::kEscape);
  EXPECT_EQ(t.wait_exit(), 0);

  const auto csv = testing::run_program(
      {"ledgerly", "export", dir.file("DEMO"), "DET", "--account", "1010", "--account", "1100", "-f", "csv"}, env());
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(testing::read_file(dir.file("out/DET-2026-11.csv")), csv.out);
  if (testing::has_tool("pdftotext")) {
    const std::string text = testing::pdf_text(dir.file("out/DET-2026-11.pdf"));
    for (std::string_view account : {"1010", "1100"}) EXPECT_NE(text.find(account), std::string::npos) << account << text;
  }
}

TEST_F(OpenMenu, ExportThatCannotBeWrittenSaysWhyAndKeepsTheMenu) {
  testing::write_file(dir.file("taken"), "a file, not a folder\n");
  TerminalSession t({"ledgerly", "open", "DEMO"}, env(), dir.path());
  ASSERT_TRUE(t.wait_for("Output:  [screen]")) << t.screen();
  t.send("e");
  ASSERT_TRUE(t.wait_for("Export Journal")) << t.screen();
  t.send("taken");
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for("Nothing was exported: cannot make the folder taken")) << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for("Print Journal: not exported")) << t.screen();
  // Esc leaves the export dialog and nothing is done.
  t.send("e");
  ASSERT_TRUE(t.wait_for("Export Journal")) << t.screen();
  t.send(keys::kEscape);
  ASSERT_TRUE(t.wait_gone("Export Journal")) << t.screen();
  EXPECT_GE(t.find("Print Journal: not exported").row, 0) << t.screen();
  t.send("q");
  EXPECT_EQ(t.wait_exit(), 0);
}

// At 40 x 12 and at 80 x 24 the footers, the key list and the export
// dialog are shown whole, in the form that fits.
TEST_F(OpenMenu, FitsFortyByTwelve) {
  struct Size {
    int rows, cols;
    std::string menu_footer, client_footer, hint;
  };
  const Size sizes[] = {
      {12, 40, " Enter:run e:export ?:keys q:leave ", " Enter:open ?:keys Esc:leave ",
       " Tab Enter:OK Esc:cancel F1:keys "},
      {24, 80, " Enter: run  Left/Right: output  e: export  ?: keys  Esc: leave ",
       " Enter: open  letters: find  ?: keys  Esc: leave ", " Tab Enter:OK Esc:cancel F1:keys "},
  };
  for (const Size& size : sizes) {
    TerminalSession t({"ledgerly", "open"}, env(), dir.path(), size.rows, size.cols);
    ASSERT_TRUE(t.wait_for(size.client_footer)) << size.cols << "\n" << t.screen();
    t.send("?");
    ASSERT_TRUE(t.wait_for("letters     find by name or folder")) << t.screen();
    EXPECT_GE(t.find("Esc         leave").row, 0) << t.screen();
    t.send(keys::kEnter);
    t.send(keys::kEnter);
    ASSERT_TRUE(t.wait_for(size.menu_footer)) << size.cols << "\n" << t.screen();
    t.send("?");
    for (std::string_view line : {"Up, Down    move; Home, End", "e           export: CSV, XLSX, PDF", "Esc, q      leave"})
      ASSERT_TRUE(t.wait_for(line)) << line << "\n" << t.screen();
    t.send(keys::kEnter);
    t.send("e");
    ASSERT_TRUE(t.wait_for(size.hint)) << size.cols << "\n" << t.screen();
    for (std::string_view control : {"Folder", "(*) CSV", "( ) XLSX", "( ) PDF", "[ OK ]", "[ Cancel ]"})
      EXPECT_GE(t.find(control).row, 0) << control << "\n" << t.screen();
    t.send(keys::kEscape);
    ASSERT_TRUE(t.wait_for(size.menu_footer)) << t.screen();
    t.send(keys::kEscape);
    ASSERT_TRUE(t.wait_for(size.client_footer)) << t.screen();
    t.send(keys::kEscape);
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

// Letters typed in the client list go to the first client whose name or
// folder starts with them; a pause starts a new find.
TEST_F(OpenMenu, ClientListFindsByTypedLetters) {
  testing::TempDir clients;
  const std::pair<std::string, std::string> fixture[] = {
      {"acme", "ACME WIDGETS"}, {"b-and-s", "BAKER AND SONS"}, {"hq", "QUILL PRESS"}, {"zed", "HALE FARMS"}};
  for (const auto& [folder, name] : fixture) {
    ClientBuilder b(clients.file(folder));
    b.profile().name = name;
    b.write();
  }
  TerminalSession t({"ledgerly", "open"}, env(), clients.path());
  ASSERT_TRUE(t.wait_for("Choose a client")) << t.screen();
  struct Step {
    std::string_view keys;
    std::string_view selected;  // the folder of the client the cursor is on
    std::string_view footer;
  };
  const Step steps[] = {
      {"h", "hq", "Find: h"},                   // the folder comes first in the list
      {"a", "zed", "Find: ha"},                 // by the name
      {"x", "zed", "Find: ha"},                 // no client starts so: not taken
      {keys::kBackspace, "hq", "Find: h"},
      {keys::kBackspace, "hq", "Enter: open"},  // nothing typed: the keys again
      {"q", "hq", "Find: q"},                   // a letter here, not leave
  };
  for (const Step& s : steps) {
    t.send(s.keys);
    ASSERT_TRUE(t.wait_for(s.footer)) << s.keys << "\n" << t.screen();
    EXPECT_TRUE(t.wait_until([&] { return t.cursor().row == t.find(std::string(s.selected) + " ").row; }))
        << s.keys << " on " << s.selected << "\n" << t.screen();
  }
  // The pause ends the find, and the footer shows the keys again.
  ASSERT_TRUE(t.wait_for("Enter: open")) << t.screen();
  t.send("b");
  ASSERT_TRUE(t.wait_for("Find: b")) << "not \"qb\"\n" << t.screen();
  t.send(keys::kEnter);
  ASSERT_TRUE(t.wait_for("Period ending")) << t.screen();
  EXPECT_GE(t.find("BAKER AND SONS").row, 0) << t.screen();
  t.send("q");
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
