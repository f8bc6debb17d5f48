/*
 * Runs REPORTPROC from the request to the mode it returns, with a fake platform whose script
 * answers the dialogs in place of a user. Many tests hand it a table of fake reports that log
 * their calls in the platform's event list; comparing that list as a whole fixes the order of
 * dialogs, messages and reports. A dialog its script leaves open is confirmed, and cancelled if
 * the confirmation is refused. Two later tests run real reports and compare their files with those
 * of a direct call.
 */
#include "entry/report_request.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/demo_client.h"
#include "testing/client_builder.h"
#include "entry/dialog_script.h"
#include "entry/options_dialog.h"
#include "reports/balances/trial_balance.h"
#include "reports/transactions/journal.h"
#include "reports/transactions/ledger.h"
#include "tests/support/faults.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using Kind = DialogAction::Kind;
using Events = std::vector<std::string>;

constexpr std::string_view kInvalid = "message [] Invalid Parameters for report";

// The stand-ins note their call among the platform's events, so that the
// order of dialogs, messages and reports is one list.
void note(RunContext& ctx, std::string line) { static_cast<FakePlatform&>(ctx.host_platform()).events.push_back(std::move(line)); }

void fake_journal(RunContext& ctx, std::string&, std::string& mode) { note(ctx, "PRNTJRNL " + mode); }
// The ledger entry takes a fourth parameter, so its event also carries the option, to show that
// the caller's number gets through.
void fake_ledger(RunContext& ctx, std::string&, std::string& mode, int16_t& option) {
  note(ctx, "PRINTLEDGER " + mode + " " + std::to_string(option));
}
void fake_statements(RunContext& ctx, std::string&, std::string& mode) { note(ctx, "PRTCIPX " + mode); }
void fake_ytd(RunContext& ctx, std::string&, std::string& mode) { note(ctx, "LEDYD " + mode); }
void fake_gross_profit(RunContext& ctx, std::string&, std::string& mode) { note(ctx, "GPAX " + mode); }
// For this entry and the next the third argument is not the mode: QLDET gets the account typed in
// the dialog and QLTAX1 gets a date.
void fake_detail(RunContext& ctx, std::string&, std::string& account) { note(ctx, "QLDET " + account); }
void fake_tax(RunContext& ctx, std::string&, std::string& date) { note(ctx, "QLTAX1 " + date); }

// What the trial balance finds when it is called.
void fake_trial_balance(RunContext& ctx, std::string& client, std::string& mode) {
  // Irregular values add words to the event instead of failing here: another client adds "other
  // client", a failure handler still armed adds "armed". The expected strings contain neither, so
  // the comparison fails on both.
  const RunState& s = ctx.state();
  note(ctx, "TRIALBALANCE " + mode + (client == s.CLIENTDIR ? "" : " other client") +
                (ctx.files().is_open(15) ? " file" : " no-file") + " PRTDEST=" + s.PRTDEST + " rules=" + s.RULE1 +
                s.RULE2 + (ctx.failures().armed() ? " armed" : ""));
}

// A report that writes to the report file and leaves it open.
void report_leaving_its_file_open(RunContext& ctx, std::string&, std::string&) {
  // The error is read right after the write, before another call can change it. It is 52 when file
  // 15 is not open. With the file open it is 0 even if the disk will later refuse the line,
  // because the line is still pending.
  ctx.files().write(15, "line\r\n");
  note(ctx, "wrote; last error " + std::to_string(ctx.failures().last()));
}

constexpr ReportEntries kStandIns{
    .PRNTJRNL = fake_journal,
    .PRINTLEDGER = fake_ledger,
    .TRIALBALANCE = fake_trial_balance,
    .PRTCIPX = fake_statements,
    .LEDYD = fake_ytd,
    .GPAX = fake_gross_profit,
    .QLDET = fake_detail,
    .QLTAX1 = fake_tax,
};

struct RequestFixture : testing::LibraryFixture {
  // The control file's count of 5 becomes the proposed last record of the journal; without the
  // file the proposal is 0. GLTRAN.CTL has to be left out before write() creates the files.
  explicit RequestFixture(bool with_control_file = true) {
    ClientBuilder b(client());
    b.profile().curdate = "113026";
    b.control(ControlSpec{.trancount = 5});
    if (!with_control_file) b.without("GLTRAN.CTL");
    b.write();
  }

  // REPORTPROC takes its strings by reference and rewrites the mode, so copies are passed and the
  // final mode is the result: the one the report got, or "X" after a cancel.
  std::string run(std::string type, std::string mode = "S", int16_t option = 0,
                  const ReportEntries& entries = kStandIns) {
    std::string id = client();
    REPORTPROC(ctx, entries, id, mode, type, option);
    EXPECT_EQ(id, client()) << "the client identifier is left unchanged";
    return mode;
  }

  void script(std::vector<DialogAction> actions) { platform.dialog_script = scripted_dialog(std::move(actions)); }
  std::string report_file() const { return dir.file("report.txt"); }
};

// Mode "S" sets the rules to - and =; the other modes here leave them alone. An empty mode becomes
// "P", other text is handed on unchanged, and a mode beginning with LPT in any letter case gets no
// report file.
TEST(ReportRequest, OutputModeDecidesTheReportFileAndTheRules) {
  struct Case {
    std::string mode;
    std::string returned;
    std::string report_sees;
    bool file_created;
  };
  const Case cases[] = {
      {"S", "S", "TRIALBALANCE S file PRTDEST=S rules=-=", true},
      {"", "P", "TRIALBALANCE P file PRTDEST=P rules=??", true},
      {"P", "P", "TRIALBALANCE P file PRTDEST=P rules=??", true},
      {"2", "2", "TRIALBALANCE 2 file PRTDEST=P rules=??", true},  // a numeric mode is a printer
      {" 3x", " 3x", "TRIALBALANCE  3x file PRTDEST=P rules=??", true},
      {"lpt1", "lpt1", "TRIALBALANCE lpt1 no-file PRTDEST=P rules=??", false},
      {"LpT2:", "LpT2:", "TRIALBALANCE LpT2: no-file PRTDEST=P rules=??", false},
      {"V", "V", "TRIALBALANCE V file PRTDEST=P rules=??", true},
  };
  for (const Case& c : cases) {
    RequestFixture f;
    f.ctx.state().RULE1 = "?";
    f.ctx.state().RULE2 = "?";
    EXPECT_EQ(f.run("TB", c.mode), c.returned) << c.mode;
    EXPECT_EQ(f.platform.events, (Events{"dialog", c.report_sees})) << c.mode;
    EXPECT_EQ(testing::file_exists(f.report_file()), c.file_created) << c.mode;
    EXPECT_FALSE(f.ctx.files().is_open(15)) << c.mode;
  }
}

// While the dialog is shown the caller's mode reads "P", whatever it handed
// in; afterwards it is the mode the report got, or "X".
TEST(ReportRequest, CallerSeesPrinterModeWhileTheDialogIsShown) {
  struct Case {
    std::string mode;
    std::vector<DialogAction> actions;
    std::string returned;
  };
  const Case cases[] = {{"S", {}, "S"}, {"", {}, "P"}, {"lpt1", {}, "lpt1"}, {"S", {{Kind::kCancel}}, "X"}};
  for (const Case& c : cases) {
    RequestFixture f;
    // run() keeps its mode to itself, so REPORTPROC is called directly here and the script
    // captures this variable by reference to read it in the middle of the call.
    std::string id = f.client(), mode = c.mode, type = "TB", during;
    int16_t option = 0;
    const auto answer = scripted_dialog(c.actions);
    f.platform.dialog_script = [&](DialogModel& d) {
      during = mode;
      answer(d);
    };
    REPORTPROC(f.ctx, kStandIns, id, mode, type, option);
    EXPECT_EQ(during, "P") << c.mode;
    EXPECT_EQ(mode, c.returned) << c.mode;
  }
}

// The report file may be emptied only once the dialog is confirmed, so a cancel has to leave the
// earlier contents in place, even for a type that OK would refuse.
TEST(ReportRequest, CancelReturnsXAndLeavesAnEarlierReportFile) {
  for (const std::string type : {"TB", "DET", "ZZ"}) {
    RequestFixture f;
    testing::write_file(f.report_file(), "earlier report\r\n");
    f.script({{Kind::kCancel}});
    EXPECT_EQ(f.run(type), "X") << type;
    EXPECT_EQ(f.platform.events, Events{"dialog"}) << type;
    EXPECT_EQ(testing::read_file(f.report_file()), "earlier report\r\n") << type;
    EXPECT_EQ(f.ctx.state().CANCELLED, 1);
    for (int n : {1, 4, 15}) EXPECT_FALSE(f.ctx.files().is_open(n)) << n;
  }
}

TEST(ReportRequest, DispatchesEachReportTypeToItsEntry) {
  struct Case {
    std::string type;
    std::string shown;  // caption and height
    Events after;
    std::string stmttype;
    int16_t ledgopt;
    std::string returned;
  };
  // STMTTYPE and LEDGOPT are preset to "-" and 3, so a row shows whether the request set them. The
  // journal and the ledger write their own type code to STMTTYPE, CIP writes its default "1", and
  // the rest keep "-". Heights are 140 less the type's reduction, as in 140 - 14 = 126 for the
  // journal.
  const Case cases[] = {
      {"JRNL", "Print Journal 126", {"PRNTJRNL S"}, "JRNL", 3, "S"},
      {"LEDG", "Print Ledger 86", {"PRINTLEDGER S 7"}, "LEDG", 7, "S"},
      {"TB", "Trial Balance 126", {"TRIALBALANCE S file PRTDEST=S rules=-="}, "-", 3, "S"},
      {"CIP", "Print CIP Report 112", {"PRTCIPX S"}, "1", 3, "S"},
      {"YTD", "Print Y-T-D Detail 100", {"LEDYD S"}, "-", 3, "S"},
      {"GPA", "Print Gross Profit Analysis 86", {"GPAX S"}, "-", 3, "S"},
      {"TAXSUM", "COA Income Tax Summary 81", {"QLTAX1 113026"}, "-", 3, "S"},
      // Not a report type: only Cancel leaves its dialog.
      {"Tb", " 140", {std::string(kInvalid)}, "-", 3, "X"},
  };
  for (const Case& c : cases) {
    RequestFixture f;
    f.ctx.state().STMTTYPE = "-";
    f.ctx.state().LEDGOPT = 3;
    // Only records the dialog and leaves it open. The confirmation that follows is refused for Tb,
    // and the cancel after it gives "X".
    f.platform.dialog_script = [&f](DialogModel& d) {
      f.platform.events.push_back(d.caption() + " " + std::to_string(d.height()));
    };
    EXPECT_EQ(f.run(c.type, "S", 7), c.returned) << c.type;
    Events want{"dialog", c.shown};
    want.insert(want.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(f.platform.events, want) << c.type;
    EXPECT_EQ(f.ctx.state().STMTTYPE, c.stmttype) << c.type;
    EXPECT_EQ(f.ctx.state().LEDGOPT, c.ledgopt) << c.type << ": only the ledger takes the option";
    EXPECT_EQ(f.ctx.state().RPTTYPE, c.type);
    EXPECT_EQ(f.ctx.state().RECTO, "5");
  }
}

TEST(ReportRequest, EveryRequestStartsFromItsTypesDefaults) {
  struct Case {
    std::string type;
    int id;
    std::string shown;
  };
  const Case cases[] = {
      {"TB", 122, "0"}, {"TB", 123, "Y"}, {"JRNL", 121, "N"}, {"JRNL", 110, "1"},
      {"JRNL", 112, "5"}, {"CIP", 116, "1"}, {"YTD", 127, ""}, {"TB", 101, "113026"},
  };
  for (const Case& c : cases) {
    RequestFixture f;
    RunState& s = f.ctx.state();
    // Leftovers in these fields make a default that was not set anew show up in its box.
    s.BLANKLINES = s.PRTZERO = s.JRNLSORT = s.RECFROM = s.RECTO = s.STMTTYPE = s.YTDACCT = s.RPTDATE = "old";
    s.YTDSCOPE = "1";
    std::string seen;
    // Read while the dialog is shown, because the test is about what the user is offered and not
    // about the state afterwards.
    f.platform.dialog_script = [&](DialogModel& d) { seen = d.text(c.id); };
    f.run(c.type);
    EXPECT_EQ(seen, c.shown) << c.type << " " << c.id;
  }
  RequestFixture f;
  // The scope has no text box, so the outcome is checked instead. Had it stayed "1" with the
  // account cleared, the confirmation would be refused and the mode would come back as "X".
  f.ctx.state().YTDSCOPE = "1";
  f.ctx.state().YTDACCT = "9999";
  EXPECT_EQ(f.run("YTD"), "S") << "all accounts again, not the last request's one account";
  EXPECT_EQ(f.ctx.state().YTDSCOPE, "A");
}

TEST(ReportRequest, LedgerReceivesTheLedgerOption) {
  RequestFixture f;
  f.script({{Kind::kEnter}});
  EXPECT_EQ(f.run("LEDG", "P", 7), "P");
  EXPECT_EQ(f.platform.events, (Events{"dialog", "PRINTLEDGER P 7"}));
  EXPECT_EQ(f.ctx.state().LEDGOPT, 7);
}

// Five actions serve three dialogs: two accounts are confirmed and the third dialog is cancelled.
// The "X" comes from that last one, although two reports have run by then. The typed " 2000 "
// arrives trimmed.
TEST(ReportRequest, AccountDetailRepeatsUntilCancelled) {
  RequestFixture f;
  f.script({{Kind::kType, 101, "1000"},
            {Kind::kOk},
            {Kind::kType, 101, " 2000 "},
            {Kind::kEnter},
            {Kind::kCancel}});
  EXPECT_EQ(f.run("DET", "P"), "X");
  EXPECT_EQ(f.platform.events, (Events{"dialog", "QLDET 1000", "dialog", "QLDET 2000", "dialog"}));
  EXPECT_FALSE(f.ctx.files().is_open(15));
}

// An empty account passes the dialog's check, but no report is called and no further dialog
// follows. The report file has been opened by then, so the earlier report is gone.
TEST(ReportRequest, AccountDetailConfirmedEmptyEndsTheChain) {
  RequestFixture f;
  testing::write_file(f.report_file(), "earlier report\r\n");
  f.script({{Kind::kOk}});
  EXPECT_EQ(f.run("DET", "P"), "S") << "the account detail always asks for the screen";
  EXPECT_EQ(f.platform.events, Events{"dialog"});
  EXPECT_EQ(testing::read_file(f.report_file()), "");
  EXPECT_EQ(f.ctx.state().PRTDEST, "S");
}

TEST(ReportRequest, MissingControlFileLeavesTheJournalRangeToCorrect) {
  RequestFixture f(false);
  EXPECT_EQ(f.run("JRNL"), "X") << "1 to 0 is refused, and the dialog cancelled";
  EXPECT_EQ(f.ctx.state().RECTO, "0");
  EXPECT_EQ(f.platform.events, (Events{"dialog", std::string(kInvalid)}));

  // A refused OK leaves the dialog open, so the next action still reaches it: typing 4 makes the
  // range 1 to 4, and the second OK goes through.
  RequestFixture g(false);
  g.script({{Kind::kOk}, {Kind::kType, 112, "4"}, {Kind::kOk}});
  EXPECT_EQ(g.run("JRNL"), "S");
  EXPECT_EQ(g.platform.events, (Events{"dialog", std::string(kInvalid), "PRNTJRNL S"}));
}

TEST(ReportRequest, FailuresInsideTheReportAreItsOwn) {
  // No report file in an "LPT" mode: the report's write fails, has no
  // effect, and the entry shows nothing.
  RequestFixture f;
  ReportEntries entries{};
  entries.TRIALBALANCE = report_leaving_its_file_open;
  EXPECT_EQ(f.run("TB", "LPT1", 0, entries), "LPT1");
  EXPECT_EQ(f.platform.events, (Events{"dialog", "wrote; last error 52"}));
}

TEST(ReportRequest, ErrorAfterTheDialogShowsItsNumber) {
  // The report leaves a line pending in a report file that cannot take it;
  // closing every file at the end is the entry's own step and fails there.
  RequestFixture f;
  // The limit holds until the end of the test and so covers the closing inside REPORTPROC. The
  // write only buffers its line and gives 0; writing it out on closing fails with 75. The mode
  // still comes back as "S" and the file counts as closed.
  testing::FileSizeLimit no_room(0);
  ReportEntries entries{};
  entries.TRIALBALANCE = report_leaving_its_file_open;
  EXPECT_EQ(f.run("TB", "S", 0, entries), "S");
  EXPECT_EQ(f.platform.events, (Events{"dialog", "wrote; last error 0", "message [Ledgerly] this is error  75"}));
  EXPECT_FALSE(f.ctx.files().is_open(15));
  EXPECT_FALSE(f.ctx.failures().armed());
}

// A null entry is passed over after the dialog, when the report file has already been created. An
// empty report.txt and the mode "S" are what remain.
TEST(ReportRequest, ReportNotBuiltShowsItsDialogAndCallsNothing) {
  RequestFixture f;
  const ReportEntries none{};
  EXPECT_EQ(f.run("CIP", "S", 0, none), "S");
  EXPECT_EQ(f.platform.events, Events{"dialog"});
  EXPECT_EQ(testing::read_file(f.report_file()), "");
}

// The trial balance through the request is the report the host's direct call
// gives with the answers of the dialog in the run state.
TEST(ReportRequest, TrialBalanceEndToEnd) {
  struct Case {
    std::vector<DialogAction> actions;
    std::string blank_lines, print_zero;
  };
  const Case cases[] = {
      {{}, "0", "Y"},
      {{{Kind::kType, 122, "1"}, {Kind::kType, 123, "N"}, {Kind::kEnter}}, "1", "N"},
  };
  std::string default_report;
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    write_demo_client(f.client());
    f.platform.dialog_script = scripted_dialog(c.actions);
    std::string id = f.client(), mode = "S", type = "TB";
    int16_t option = 0;
    REPORTPROC(f.ctx, id, mode, type, option);
    EXPECT_EQ(mode, "S");
    EXPECT_EQ(f.platform.events, (Events{"dialog", "run notepad " + id + "\\report.txt"}));
    // Must be read before the direct call, which writes to the same report.txt.
    const std::string requested = testing::read_file(f.dir.file("report.txt"));

    // A second platform and context keep anything the request has set out of the direct call. The
    // fields below are filled with what the request derives from the type, the answers and mode
    // "S", and file 15 is opened as the request would have done.
    FakePlatform direct_platform;
    RunContext direct(direct_platform);
    RunState& s = direct.state();
    s.RPTTYPE = "TB";
    s.BLANKLINES = c.blank_lines;
    s.PRTZERO = c.print_zero;
    s.PRTDEST = "S";
    s.RULE1 = "-";
    s.RULE2 = "=";
    direct.files().open_output(15, client_path(id, "report.txt"));
    TRIALBALANCE(direct, id, mode);
    EXPECT_EQ(requested, testing::read_file(f.dir.file("report.txt"))) << c.blank_lines << c.print_zero;
    // Both routes would also agree if they ignored the options, so the second case has to differ
    // from the first.
    if (default_report.empty()) default_report = requested;
    else EXPECT_NE(requested, default_report) << "the typed options reach the report";
  }
}

// A host asking REPORTPROC for "PX" or "FJP" gets what the direct call
// writes: REPORTPROC's freshly emptied report.txt is closed by the report,
// which then appends to QLFS.DSK or writes a new report.txt itself.
TEST(ReportRequest, CollectionAndOwnPrintFileModesWriteWhereTheDirectCallWrites) {
  struct Case {
    std::string type;
    // PRINTLEDGER needs an option that PRNTJRNL does not take, so both are wrapped in lambdas
    // without captures, which convert to this one pointer type.
    void (*direct)(RunContext&, std::string&, std::string&);
  };
  const Case cases[] = {
      {"JRNL", [](RunContext& ctx, std::string& id, std::string& mode) { PRNTJRNL(ctx, id, mode); }},
      {"LEDG", [](RunContext& ctx, std::string& id, std::string& mode) {
         int16_t option = 0;
         PRINTLEDGER(ctx, id, mode, option);
       }},
  };
  constexpr std::string_view kEarlier = "EARLIER REPORTS\r\n";
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    write_demo_client(f.client());
    f.platform.printer_choice = "x*LPT1:*drv*N";
    const std::string collection = f.dir.file("QLFS.DSK");
    const std::string report = f.dir.file("report.txt");
    std::string id = f.client();

    // Earlier text in the collection shows that PX appends. Cutting this prefix off below leaves
    // the report's own part for the later comparison.
    testing::write_file(collection, kEarlier);
    std::string mode = "PX";
    c.direct(f.ctx, id, mode);
    const std::string appended = testing::read_file(collection).substr(kEarlier.size());
    ASSERT_GT(appended.size(), 1000u) << c.type;
    mode = "FJP";
    c.direct(f.ctx, id, mode);
    const std::string printed = testing::read_file(report);
    ASSERT_GT(printed.size(), 1000u) << c.type;

    // The direct call has already appended to the collection, so it is put back to the earlier
    // text; otherwise the report would be in it twice.
    testing::write_file(collection, kEarlier);
    f.platform.events.clear();
    mode = "PX";
    std::string type = c.type;
    int16_t option = 0;
    REPORTPROC(f.ctx, id, mode, type, option);
    // The direct FJP call left a full report in this file, so finding it empty shows that
    // REPORTPROC opened it anew and that the PX output went elsewhere.
    EXPECT_EQ(testing::read_file(report), "") << c.type << ": the emptied report.txt stays empty";
    EXPECT_EQ(testing::read_file(collection), std::string(kEarlier) + appended) << c.type;
    for (const std::string& e : f.platform.events)
      EXPECT_TRUE(e == "dialog" || e.starts_with("sleep ")) << c.type << ": PX delivers nothing, not " << e;

    f.platform.events.clear();
    mode = "FJP";
    REPORTPROC(f.ctx, id, mode, type, option);
    EXPECT_EQ(testing::read_file(report), printed) << c.type;
    // Calling back() on an empty vector is undefined, so the test ends here if nothing was logged.
    ASSERT_FALSE(f.platform.events.empty());
    EXPECT_EQ(f.platform.events.back(), "print " + id + "\\report.txt,LPT1,drv,/NP /80") << c.type;
  }
}

TEST(ReportRequest, LibraryEntriesAreTheBuiltReports) {
  // Comparing addresses catches swapped entries. The compiler would not, since TRIALBALANCE and
  // PRNTJRNL take the same parameters.
  const ReportEntries& e = library_report_entries();
  EXPECT_EQ(e.TRIALBALANCE, &TRIALBALANCE);
  EXPECT_EQ(e.PRNTJRNL, &PRNTJRNL);
  EXPECT_EQ(e.PRINTLEDGER, &PRINTLEDGER);
}

}  // namespace
}  // namespace qlrpt
