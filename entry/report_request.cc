#include "entry/report_request.h"

#include <string_view>

#include "data/period_files.h"
#include "data/client_profile.h"
#include "core/host_text.h"
#include "core/library.h"
#include "entry/options_dialog.h"
#include "reports/balances/trial_balance.h"
#include "reports/transactions/journal.h"
#include "reports/transactions/ledger.h"
#include "output/report_file.h"

namespace qlrpt {

namespace {

constexpr int kCountFileNumber = 4;

// A report added to the library takes its place here.
constexpr ReportEntries kLibraryEntries{
    .PRNTJRNL = PRNTJRNL,
    .PRINTLEDGER = PRINTLEDGER,
    .TRIALBALANCE = TRIALBALANCE,
};

// What one request's dispatch works with.
struct Request {
  Library& lib;
  const ReportEntries& entries;
  std::string& clientId;
  int16_t& ledgerOption;
};

// A report runs with the entry's own error handler disarmed: its failures
// are its own to handle or to ignore.
template <class Entry, class... Args>
void call_report(Library& lib, Entry entry, Args&... args) {
  if (!entry) return;
  Failures::Disarmed own(lib.failures());
  entry(lib, args...);
}

// The reports receive the run state's values themselves, so a report that
// changes its output mode or date changes OUTMODE or RPTDATE.
template <ReportEntries::ModeEntry ReportEntries::*entry>
bool report_by_mode(Request& r) {
  call_report(r.lib, r.entries.*entry, r.clientId, r.lib.state().OUTMODE);
  return false;
}

bool journal(Request& r) {
  r.lib.state().STMTTYPE = "JRNL";
  return report_by_mode<&ReportEntries::PRNTJRNL>(r);
}

bool ledger(Request& r) {
  RunState& s = r.lib.state();
  s.STMTTYPE = "LEDG";
  s.LEDGOPT = r.ledgerOption;
  call_report(r.lib, r.entries.PRINTLEDGER, r.clientId, s.OUTMODE, s.LEDGOPT);
  return false;
}

// The account number typed in the dialog is in RPTDATE; an empty one ends
// the chain, any other is reported and the request starts over.
bool account_detail(Request& r) {
  RunState& s = r.lib.state();
  if (s.RPTDATE.empty()) return false;
  call_report(r.lib, r.entries.QLDET, r.clientId, s.RPTDATE);
  return true;
}

bool tax_summary(Request& r) {
  call_report(r.lib, r.entries.QLTAX1, r.clientId, r.lib.state().RPTDATE);
  return false;
}

bool nothing(Request&) { return false; }

// Defaults of the options the type's dialog shows; every request starts
// from them, so the dialog never offers an earlier request's answers.
void journal_defaults(RunState& s) { s.JRNLSORT = "N"; }
void trial_balance_defaults(RunState& s) {
  s.BLANKLINES = "0";
  s.PRTZERO = "Y";
}
void statement_defaults(RunState& s) { s.STMTTYPE = "1"; }
// The account box starts empty, so no earlier account is reported unseen.
void ytd_defaults(RunState& s) {
  s.YTDSCOPE = "A";
  s.YTDACCT.clear();
}
void account_detail_defaults(RunState& s) {
  s.RPTDATE.clear();
  s.OUTMODE = "S";
}
void no_defaults(RunState&) {}

struct ReportType {
  std::string_view code;  // compared exactly, letter case included
  std::string_view title;
  int16_t shrink;  // DLGSHRINK: the dialog is 140 - shrink units high
  void (*before_dialog)(RunState&);
  // True when the request starts over (the account detail chain).
  bool (*after_dialog)(Request&);
};

constexpr ReportType kReportTypes[] = {
    {"JRNL", "Print Journal", 14, journal_defaults, journal},
    {"LEDG", "Print Ledger", 54, no_defaults, ledger},
    {"TB", "Trial Balance", 14, trial_balance_defaults, report_by_mode<&ReportEntries::TRIALBALANCE>},
    {"CIP", "Print CIP Report", 28, statement_defaults, report_by_mode<&ReportEntries::PRTCIPX>},
    {"YTD", "Print Y-T-D Detail", 40, ytd_defaults, report_by_mode<&ReportEntries::LEDYD>},
    {"GPA", "Print Gross Profit Analysis", 54, no_defaults, report_by_mode<&ReportEntries::GPAX>},
    {"DET", "Print Transaction Detail", 70, account_detail_defaults, account_detail},
    {"TAXSUM", "COA Income Tax Summary", 59, no_defaults, tax_summary},
};
constexpr ReportType kUnknownType{"", "", 0, no_defaults, nothing};

const ReportType& find_report_type(std::string_view code) {
  for (const ReportType& t : kReportTypes)
    if (t.code == code) return t;
  return kUnknownType;
}

void show_options_dialog(Library& lib, std::string_view title) {
  OptionsDialog dialog(lib, std::string(title));
  lib.platform().run_dialog(dialog);
  // A platform without a modal loop of its own may hand the dialog back
  // open; it is ended as a user pressing OK would end it.
  if (dialog.is_open()) confirm_or_cancel(dialog);
}

// Stores the request, loads the client profile and sets the defaults of the
// type's dialog.
const ReportType& start_request(Library& lib, std::string& clientId, std::string& outMode,
                                const std::string& reportType) {
  RunState& s = lib.state();
  FileTable& files = lib.files();
  s.CLIENTDIR = clientId;
  s.OUTMODE = outMode;
  s.RPTTYPE = reportType;

  // The current period's record count is the journal's default range end.
  files.open_records(kCountFileNumber, client_path(clientId, kControlFileName), kControlRecordLength);
  LOADCLIENT(lib, clientId);
  s.RPTDATE = s.CURDATE;
  const int16_t count = ControlRecord(files.record(kCountFileNumber, 1)).TRANCOUNT();
  files.close(kCountFileNumber);
  s.CANCELLED = 0;
  s.RECTO = number_digits(count);
  s.RECFROM = "1";

  const ReportType& type = find_report_type(s.RPTTYPE);
  s.DLGSHRINK = type.shrink;
  type.before_dialog(s);
  return type;
}

// After the dialog: the caller learns of a cancel, or the report file is
// made ready for the chosen output. False when the request was cancelled.
bool prepare_output(Library& lib, std::string& clientId, std::string& outMode) {
  RunState& s = lib.state();
  FileTable& files = lib.files();
  std::string decision = s.OUTMODE;
  s.PRTDEST = "P";
  outMode = decision;
  if (s.CANCELLED != 0) {
    // The report file is left as it is: it is opened only after this.
    outMode = "X";
    files.close_all();
    return false;
  }

  // A numeric mode counts as the printer here; the report still gets it.
  if (text_value(decision) != 0) decision = "P";
  if (upper(mid(decision, 0, 3)) != "LPT") {
    files.open_output(kReportFileNumber, client_path(clientId, kReportFileName));
    if (decision == "S") {
      s.PRTDEST = "S";
      s.RULE1 = "-";
      s.RULE2 = "=";
    }
  }
  if (s.OUTMODE.empty()) s.OUTMODE = "P";
  outMode = s.OUTMODE;
  return true;
}

// Calls the report under the entry's own error handler, which shows what
// fails in the entry's steps and ends the request. True when the request
// starts over (the account detail chain).
bool dispatch(Request& r, const ReportType& type) {
  try {
    Failures::Armed handler(r.lib.failures());
    const bool again = type.after_dialog(r);
    r.lib.files().close_all();
    return again;
  } catch (const HostError& e) {
    r.lib.message("this is error " + number_text(e.number()));
    r.lib.files().close_all();
    return false;
  }
}

// One request; true when it is to start over.
bool request(Library& lib, const ReportEntries& entries, std::string& clientId, std::string& outMode,
             const std::string& reportType, int16_t& ledgerOption) {
  const ReportType& type = start_request(lib, clientId, outMode, reportType);
  outMode = "P";
  show_options_dialog(lib, type.title);
  if (!prepare_output(lib, clientId, outMode)) return false;
  Request r{lib, entries, clientId, ledgerOption};
  return dispatch(r, type);
}

}  // namespace

const ReportEntries& library_report_entries() { return kLibraryEntries; }

void REPORTPROC(Library& lib, std::string& clientId, std::string& outMode, std::string& reportType,
                int16_t& ledgerOption) {
  REPORTPROC(lib, library_report_entries(), clientId, outMode, reportType, ledgerOption);
}

void REPORTPROC(Library& lib, const ReportEntries& entries, std::string& clientId, std::string& outMode,
                std::string& reportType, int16_t& ledgerOption) {
  // The account detail chain repeats the whole request, as many times as
  // the user enters accounts, without growing the stack: each round starts
  // with every file closed and the caller's outMode as the last round left
  // it.
  std::string type = reportType;
  while (request(lib, entries, clientId, outMode, type, ledgerOption)) type = lib.state().RPTTYPE;
}

}  // namespace qlrpt
