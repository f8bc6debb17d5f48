/*
 * Drives OptionsDialog directly: a test fills the run state, opens a dialog for one report type,
 * sends it typing, clicks or commands, then reads back controls, focus, run state and the
 * platform's event list. The run state links these steps, since the dialog takes its defaults from
 * it when built and writes changes back as they happen, so it must be filled before open(). The
 * journal date tests also write client files to disk, because a date typed there makes the dialog
 * look up a control file.
 */
#include "entry/options_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/client_builder.h"
#include "data/client_profile.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using K = ControlKind;

constexpr std::string_view kInvalid = "message [] Invalid Parameters for report";

struct Row {
  int id;
  ControlKind kind;
  std::string text;
  int x, y, w, h;
};

// A dialog over a run state holding the defaults a request would have set.
struct DialogFixture : testing::LibraryFixture {
  // RECFROM 1 and RECTO 42 form a range the journal accepts, and RPTDATE equals CURDATE, so a
  // dialog opened on these values alone can be confirmed.
  DialogFixture() {
    RunState& s = ctx.state();
    s.CLIENTDIR = client();
    s.RPTDATE = "113026";
    s.CURDATE = "113026";
    s.FYEND = "1231";
    s.PERIODSPERYEAR = 12;
    s.RECFROM = "1";
    s.RECTO = "42";
    s.JRNLSORT = "N";
    s.BLANKLINES = "0";
    s.PRTZERO = "Y";
    s.STMTTYPE = "1";
    s.YTDSCOPE = "A";
  }

  // RPTTYPE and DLGSHRINK go into the run state first because the constructor is handed only the
  // context and a caption. Opening again replaces the held dialog, which makes a reference from an
  // earlier call invalid.
  OptionsDialog& open(std::string_view type, int16_t shrink = 0) {
    ctx.state().RPTTYPE = std::string(type);
    ctx.state().DLGSHRINK = shrink;
    dialog = std::make_unique<OptionsDialog>(ctx, "Title " + std::string(type));
    return *dialog;
  }

  // Being a member of the derived fixture, it is destroyed before the base part, so the context it
  // was built on outlives it.
  std::unique_ptr<OptionsDialog> dialog;
};

// Puts the shared controls around a type's own: date box and label in front, OK, Cancel and frame
// behind. k is the height reduction and moves only the last three up. With k = 40 the buttons land
// at y = 56 and the frame at y = 46, in a dialog 100 high.
std::vector<Row> with_common(std::vector<Row> middle, int k, std::string date = "113026") {
  std::vector<Row> rows = {{101, K::kEditBox, date, 140, 4, 40, 10}, {102, K::kLabel, "Enter Report Date", 10, 4, 88, 12}};
  rows.insert(rows.end(), middle.begin(), middle.end());
  rows.push_back({103, K::kPushButton, "OK", 50, 96 - k, 20, 16});
  rows.push_back({113, K::kPushButton, "Cancel", 100, 96 - k, 40, 16});
  rows.push_back({131, K::kFrame, "", 40, 86 - k, 110, 31});
  return rows;
}

TEST(OptionsDialog, BuildsTheControlsOfEachReportType) {
  struct Case {
    std::string type;
    int16_t shrink;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {"YTD", 40,
       with_common({{124, K::kOptionButton, "Print all accounts", 10, 14, 80, 12},
                    {125, K::kOptionButton, "Print 1 account", 110, 14, 80, 12},
                    {126, K::kLabel, "Account to print", 10, 24, 60, 12},
                    {127, K::kEditBox, "", 100, 24, 40, 12}},
                   40)},
      {"TB", 14,
       with_common({{120, K::kLabel, "Blank lines between accounts (0-9)", 10, 26, 98, 8},
                    {122, K::kEditBox, "0", 168, 26, 12, 10},
                    {109, K::kLabel, "Print accounts with Zero balnace (Y/N)", 10, 46, 160, 8},
                    {123, K::kEditBox, "Y", 168, 46, 12, 10}},
                   14)},
      {"JRNL", 14,
       with_common({{120, K::kLabel, "Sort Journal by: (N,J,E,R)", 10, 26, 98, 8},
                    {121, K::kEditBox, "N", 168, 26, 12, 10},
                    {114, K::kLabel, "(N=None,J=Journal,E=Explanation,R=Reference)", 10, 36, 190, 8},
                    {109, K::kLabel, "Beginning Record Number to print", 10, 46, 150, 8},
                    {110, K::kEditBox, "1", 160, 46, 20, 10},
                    {111, K::kLabel, "Ending Record Number to print", 10, 58, 150, 8},
                    {112, K::kEditBox, "42", 160, 58, 20, 10},
                    {299, K::kLabel, "", 120, 14, 80, 10}},
                   14)},
      {"CIP", 28,
       with_common({{115, K::kLabel, "Report Type", 10, 24, 98, 8},
                    {116, K::kEditBox, "1", 168, 24, 12, 10},
                    {117, K::kLabel, "( 1=M-T-D && Y-T-D,  2=Compararitive", 10, 36, 158, 8},
                    {119, K::kLabel, "3=3 column Y-T-D )", 10, 46, 98, 8}},
                   28)},
      {"LEDG", 54, with_common({}, 54)},
      {"GPA", 54, with_common({}, 54)},
      {"TAXSUM", 59, with_common({}, 59)},
      {"tb", 0, with_common({}, 0)},  // codes are compared with their letter case
  };
  for (const Case& c : cases) {
    DialogFixture f;
    const OptionsDialog& d = f.open(c.type, c.shrink);
    EXPECT_EQ(d.caption(), "Title " + c.type);
    EXPECT_EQ(d.width(), 200) << c.type;
    EXPECT_EQ(d.height(), 140 - c.shrink) << c.type;
    // Ends the test when the counts differ, since the loop below uses one index for both lists. It
    // also means that the order of the controls is checked.
    ASSERT_EQ(d.controls().size(), c.rows.size()) << c.type;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const DialogControl& got = d.controls()[i];
      const Row& want = c.rows[i];
      EXPECT_EQ(got.id, want.id) << c.type << " #" << i;
      EXPECT_EQ(got.kind, want.kind) << c.type << " " << want.id;
      EXPECT_EQ(got.text, want.text) << c.type << " " << want.id;
      EXPECT_EQ(std::vector<int>({got.x, got.y, got.width, got.height}), std::vector<int>({want.x, want.y, want.w, want.h}))
          << c.type << " " << want.id;
    }
    EXPECT_EQ(d.focus(), 0) << c.type;
    EXPECT_TRUE(d.is_open());
  }
}

// Box 101 serves as the account number here, so the fixture's date is cleared first or it would
// appear as the account. A reduction of 70 puts OK at 96 - 70 = 26.
TEST(OptionsDialog, AccountDetailAsksForAnAccountWithTheFocusOnIt) {
  DialogFixture f;
  f.ctx.state().RPTDATE.clear();
  const OptionsDialog& d = f.open("DET", 70);
  ASSERT_EQ(d.controls().size(), 5u);
  EXPECT_EQ(d.text(102), "Enter Account Number ");
  EXPECT_EQ(d.text(101), "");
  EXPECT_EQ(d.focus(), 101);
  EXPECT_EQ(d.height(), 70);
  EXPECT_EQ(d.control(103)->y, 26);
}

// In Windows control text a lone ampersand marks the next letter as a shortcut, so the stored text
// doubles it and shown_text gives what appears on screen.
TEST(OptionsDialog, StatementLabelShowsOneAmpersand) {
  DialogFixture f;
  const OptionsDialog& d = f.open("CIP");
  EXPECT_EQ(shown_text(*d.control(117)), "( 1=M-T-D & Y-T-D,  2=Compararitive");
  EXPECT_EQ(shown_text(*d.control(119)), "3=3 column Y-T-D )");
}

// Apart from the scrolling date box, a box keeps one character for each four units of width: 12
// units hold 3, 20 hold 5 and 40 hold 10. Excess typing is cut off and the call still returns
// true.
TEST(OptionsDialog, EditBoxesTakeWhatFitsTheirWidth) {
  struct Case {
    std::string type;
    int id;
    std::string typed, kept;
  };
  const std::string long_date(300, '7');
  const Case cases[] = {
      {"JRNL", 101, long_date, long_date},  // scrolls: any length
      {"TB", 122, "12345", "123"},           // 12 units
      {"TB", 123, "Yes", "Yes"},
      {"JRNL", 110, "1234567", "12345"},  // 20 units: any 16-bit record number
      {"JRNL", 112, "32767", "32767"},
      {"YTD", 127, "123456789012", "1234567890"},  // 40 units
      {"CIP", 116, "", ""},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    OptionsDialog& d = f.open(c.type);
    EXPECT_TRUE(d.set_text(c.id, c.typed)) << c.id;
    EXPECT_EQ(d.text(c.id), c.kept) << c.id;
    EXPECT_EQ(d.focus(), c.id);
  }
  DialogFixture f;
  OptionsDialog& d = f.open("JRNL");
  EXPECT_FALSE(d.set_text(299, "note")) << "labels take no typing";
  EXPECT_FALSE(d.set_text(127, "1000")) << "no such box in this dialog";
  EXPECT_EQ(d.text(299), "");
}

// No OK is sent here: the change itself has to store the value. The member pointer lets one loop
// read a different run state field in each case.
TEST(OptionsDialog, StoresEveryChangeAsTyped) {
  struct Case {
    std::string type;
    int id;
    std::string typed;
    std::string RunState::*field;
    std::string stored;
  };
  const Case cases[] = {
      {"TB", 101, "  0815 26 ", &RunState::RPTDATE, "0815 26"},  // the date alone is trimmed
      {"JRNL", 110, " 5 ", &RunState::RECFROM, " 5 "},
      {"JRNL", 112, "9", &RunState::RECTO, "9"},
      {"JRNL", 121, "j", &RunState::JRNLSORT, "j"},
      {"TB", 122, " 2", &RunState::BLANKLINES, " 2"},
      {"TB", 123, "n", &RunState::PRTZERO, "n"},
      {"CIP", 116, "3", &RunState::STMTTYPE, "3"},
      {"YTD", 127, "1000 ", &RunState::YTDACCT, "1000 "},
  };
  for (const Case& c : cases) {
    DialogFixture f;
    OptionsDialog& d = f.open(c.type);
    d.set_text(c.id, c.typed);
    EXPECT_EQ(f.ctx.state().*c.field, c.stored) << c.type << " " << c.id;
    EXPECT_EQ(f.ctx.state().DLGTEXT, d.text(c.id)) << "the text last read";
  }
}

// The fixture's YTDSCOPE of "A" checks 124 at the start. Clicking 125 stores "1" and takes the
// focus to the account box, which that choice needs; clicking 124 stores "A" and takes it to OK,
// as there is nothing more to enter.
TEST(OptionsDialog, OptionButtonsExcludeEachOtherAndMoveTheFocus) {
  DialogFixture f;
  OptionsDialog& d = f.open("YTD");
  EXPECT_TRUE(d.control(124)->checked);
  EXPECT_FALSE(d.control(125)->checked);
  EXPECT_TRUE(d.click(125));
  EXPECT_EQ(f.ctx.state().YTDSCOPE, "1");
  EXPECT_FALSE(d.control(124)->checked);
  EXPECT_TRUE(d.control(125)->checked);
  EXPECT_EQ(d.focus(), 127);
  EXPECT_TRUE(d.click(124));
  EXPECT_EQ(f.ctx.state().YTDSCOPE, "A");
  EXPECT_TRUE(d.control(124)->checked);
  EXPECT_FALSE(d.control(125)->checked);
  EXPECT_EQ(d.focus(), 103);
  EXPECT_FALSE(d.click(126)) << "a label is no button";
}

// Prepares the run state of one validation case.
using Prepare = void (*)(RunState&);

// The options are put into the run state after the dialog is open, so the check has to read them
// there and not from the boxes. Numbers are taken from the front of the text: " 2x" to "3 " counts
// as 2 to 3 and passes. A refusal returns 0, shows one message and leaves the dialog open without
// marking the request cancelled.
TEST(OptionsDialog, ValidatesTheOptionsOfEachReportType) {
  struct Case {
    std::string type;
    Prepare setup;
    bool valid;
    const char* what;
  };
  const Case cases[] = {
      {"YTD", [](RunState& s) { s.YTDSCOPE = "A"; }, true, "all accounts"},
      {"YTD", [](RunState& s) { s.YTDSCOPE = "1"; }, false, "one account, none given"},
      {"YTD", [](RunState& s) { s.YTDSCOPE = "1"; s.YTDACCT = "1000"; }, true, "one account given"},
      {"YTD", [](RunState& s) { s.YTDSCOPE = "a"; }, false, "scope compared exactly"},
      {"JRNL", [](RunState& s) { s.RECFROM = "1"; s.RECTO = "0"; }, false, "1 to 0"},
      {"JRNL", [](RunState& s) { s.RECFROM = "5"; s.RECTO = "5"; }, true, "5 to 5"},
      {"JRNL", [](RunState& s) { s.RECFROM = "0"; s.RECTO = "5"; }, false, "from 0"},
      {"JRNL", [](RunState& s) { s.RECFROM = "abc"; s.RECTO = "5"; }, false, "from text"},
      {"JRNL", [](RunState& s) { s.RECFROM = " 2x"; s.RECTO = "3 "; }, true, "leading numbers"},
      {"JRNL", [](RunState& s) { s.RECFROM = "6"; s.RECTO = "5"; }, false, "backwards"},
      {"LEDG", [](RunState&) {}, true, "ledger"},
      {"TB", [](RunState& s) { s.BLANKLINES = "x"; s.PRTZERO = "?"; }, true, "trial balance, unchecked answers"},
      {"CIP", [](RunState& s) { s.STMTTYPE = "9"; }, true, "statements"},
      {"DET", [](RunState& s) { s.RPTDATE.clear(); }, true, "account detail, empty account"},
      {"TAXSUM", [](RunState&) {}, true, "tax summary"},
      {"GPA", [](RunState&) {}, true, "gross profit"},
      {"ZZ", [](RunState&) {}, false, "unknown type"},
      {"jrnl", [](RunState&) {}, false, "unknown letter case"},
  };
  for (const Case& c : cases) {
    // Enter and OK must give the same result. Each gets a new fixture, because a confirmed dialog
    // is closed and the events of two rounds would add up.
    for (bool by_enter : {false, true}) {
      DialogFixture f;
      OptionsDialog& d = f.open(c.type);
      c.setup(f.ctx.state());
      const int handled = by_enter ? d.enter() : d.ok();
      EXPECT_EQ(handled, c.valid ? 1 : 0) << c.what;
      EXPECT_EQ(d.is_open(), !c.valid) << c.what;
      EXPECT_EQ(f.platform.events, c.valid ? std::vector<std::string>{} : std::vector<std::string>{std::string(kInvalid)})
          << c.what;
      EXPECT_EQ(f.ctx.state().CANCELLED, 0) << c.what;
    }
  }
}

// Type ZZ would be refused by OK, so its use here shows that cancelling does not pass through the
// validation. HDLG is 1 while the dialog is open and goes back to 0 with it.
TEST(OptionsDialog, CancelClosesEveryFileAndMarksTheRequest) {
  DialogFixture f;
  f.ctx.files().open_output(15, client_path(f.client(), "report.txt"));
  f.ctx.files().open_records(7, client_path(f.client(), "GLCOA."), 10);
  OptionsDialog& d = f.open("ZZ");
  EXPECT_EQ(f.ctx.state().HDLG, 1);
  EXPECT_EQ(d.escape(), 0) << "Escape has no effect";
  EXPECT_TRUE(d.is_open());
  EXPECT_EQ(d.cancel(), 1);
  EXPECT_FALSE(d.is_open());
  EXPECT_EQ(f.ctx.state().CANCELLED, 1);
  EXPECT_EQ(f.ctx.state().HDLG, 0);
  EXPECT_FALSE(f.ctx.files().is_open(15));
  EXPECT_FALSE(f.ctx.files().is_open(7));
  // A closed dialog takes nothing more.
  EXPECT_FALSE(d.set_text(101, "x"));
  // 103 is the OK button. On an open ZZ dialog it would bring up the refusal message, so the empty
  // event list below shows that no validation ran.
  EXPECT_EQ(d.command(103), 0);
  EXPECT_EQ(f.ctx.state().RPTDATE, "113026");
  EXPECT_TRUE(f.platform.events.empty());
}

// 112 is the ending record box of the journal. If its command were taken as a change in this
// dialog, RECTO would lose its 42 to a control that is not there.
TEST(OptionsDialog, UnhandledCommandsChangeNothing) {
  DialogFixture f;
  OptionsDialog& d = f.open("TB");
  EXPECT_EQ(d.command(112), 0) << "no box 112 in this dialog";
  EXPECT_EQ(d.command(999), 0);
  EXPECT_EQ(f.ctx.state().RECTO, "42");
  EXPECT_TRUE(d.is_open());
}

// The journal proposes the ending record of the period the typed date
// falls in, read from that period's control file.
struct PriorPeriodFixture : DialogFixture {
  // The control files carry different record counts, so the proposed number tells which one was
  // read: 17 for the current period, 22, 33 and 100 for closed periods 2, 3 and 10. They must be
  // written before LOADCLIENT runs. The base constructor has finished by then, so CLIENTDIR is set
  // once more after the load.
  explicit PriorPeriodFixture(uint8_t periods, int16_t fyend = 1231) {
    ClientBuilder b(client());
    b.profile().curdate = "113026";
    b.profile().fyend = fyend;
    b.profile().periods_code = periods;
    b.control(ControlSpec{.trancount = 17});
    b.closed_period(2, {}, ControlSpec{.trancount = 22});
    b.closed_period(3, {}, ControlSpec{.trancount = 33});
    b.closed_period(10, {}, ControlSpec{.trancount = 100});
    b.write();
    LOADCLIENT(ctx, client());
    ctx.state().CLIENTDIR = client();
    ctx.state().FISCALPER = 0;
  }
};

// With twelve periods, the period counts the months since the year end: August after June gives 8
// - 6 = 2, and May gives 5 - 6 + 12 = 11. The note then has no number and PRIORPER stays 0; with
// thirteen periods the note names the period and PRIORPER holds it.
TEST(OptionsDialog, JournalDateProposesItsPeriodsRecordCount) {
  struct Case {
    uint8_t periods;
    int16_t fyend;
    std::string date;
    std::string note;
    std::string recto;
    int16_t priorper;
  };
  const Case cases[] = {
      {12, 1231, "113026", "", "17", 0},                      // the current date
      {12, 1231, "1130", "", "17", 0},                        // fewer than six characters
      {12, 1231, "113099", "", "17", 0},                      // month and day as CURDATE
      {12, 1231, "101526", "Print Prior Period", "100", 0},  // October: period 10
      {12, 630, "081526", "Print Prior Period", "22", 0},    // August after a June year end
      {12, 630, "051526", "Print Prior Period", "0", 0},     // period 11: no control file
      {13, 1231, "031526", "Print Prior Period 3", "33", 3},
      {13, 1231, "113026", "", "17", 0},
  };
  for (const Case& c : cases) {
    PriorPeriodFixture f(c.periods, c.fyend);
    OptionsDialog& d = f.open("JRNL");
    d.set_text(101, c.date);
    EXPECT_EQ(d.text(299), c.note) << c.date;
    EXPECT_EQ(d.text(112), c.recto) << c.date;
    EXPECT_EQ(f.ctx.state().RECTO, c.recto) << c.date << ": the box's own notification stores it";
    EXPECT_EQ(f.ctx.state().PRIORPER, c.priorper) << c.date;
    // The look-up must not leave file number 9 open, whether or not a control file was found.
    EXPECT_FALSE(f.ctx.files().is_open(9));
  }
}

// April is period 4, for which the fixture writes no control file. The count is then 0, the range
// becomes 1 to 0 and OK is refused, but the dialog stays open, so typing 3 gives a range it
// accepts.
TEST(OptionsDialog, MissingControlFileProposesZeroAndIsRefused) {
  PriorPeriodFixture f(12, 1231);
  OptionsDialog& d = f.open("JRNL");
  d.set_text(101, "041526");
  EXPECT_EQ(d.text(112), "0");
  EXPECT_TRUE(testing::file_exists(f.dir.file("gltran04.ctl"))) << "created empty by the open";
  EXPECT_EQ(d.ok(), 0);
  EXPECT_EQ(f.platform.events, std::vector<std::string>{std::string(kInvalid)});
  d.set_text(112, "3");
  EXPECT_EQ(d.ok(), 1);
}

// Opening an absent control file creates it, so the two files not existing afterwards shows that
// no open was attempted for these periods.
TEST(OptionsDialog, DateNamingNoPeriodOpensNoControlFile) {
  struct Case {
    uint8_t periods;
    std::string date;
    std::string note;
  };
  const Case cases[] = {
      {12, "991526", "Print Prior Period"},     // month 99: period 87
      {13, "010126", "Print Prior Period 0"},   // January 1 of a calendar year
  };
  for (const Case& c : cases) {
    PriorPeriodFixture f(c.periods);
    OptionsDialog& d = f.open("JRNL");
    // Gives the box a value of its own first, so the 0 read later has to come from the date typed
    // after it.
    d.set_text(112, "5");
    d.set_text(101, c.date);
    EXPECT_EQ(d.text(299), c.note) << c.date;
    EXPECT_EQ(d.text(112), "0") << c.date;
    EXPECT_FALSE(testing::file_exists(f.dir.file("gltran87.ctl")));
    EXPECT_FALSE(testing::file_exists(f.dir.file("gltran00.ctl")));
  }
}

// In a journal dialog this date would propose 100. Here it is only stored, and RECTO keeps the 42
// of the base fixture.
TEST(OptionsDialog, OtherReportTypesRunNoPriorPeriodCheck) {
  PriorPeriodFixture f(12);
  OptionsDialog& d = f.open("TB");
  d.set_text(101, "101526");
  EXPECT_EQ(f.ctx.state().RPTDATE, "101526");
  EXPECT_EQ(f.ctx.state().RECTO, "42");
}

}  // namespace
}  // namespace qlrpt
