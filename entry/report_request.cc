#include "entry/report_request.h"

#include <string_view>

#include "data/period_files.h"
#include "data/client_profile.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "entry/options_dialog.h"
#include "reports/balances/gross_profit.h"
#include "reports/balances/tax_summary.h"
#include "reports/balances/trial_balance.h"
#include "reports/transactions/account_detail.h"
#include "reports/transactions/journal.h"
#include "reports/transactions/ledger.h"
#include "reports/transactions/ytd_report.h"
#include "output/rules.h"
#include "output/report_file.h"
#include "statements/statement_run.h"

namespace qlrpt {

namespace {

constexpr int kCountFileNumber = 4;

// A report added to the library takes its place here.
constexpr ReportEntries kLibraryEntries{
    .PRNTJRNL = PRNTJRNL,
    .PRINTLEDGER = PRINTLEDGER,
    .TRIALBALANCE = TRIALBALANCE,
    .PRTCIPX = PRTCIPX,
    .LEDYD = LEDYD,
    .GPAX = GPAX,
    .QLDET = QLDET,
    .QLTAX1 = QLTAX1,
};

// What one request's dispatch works with.
struct Request {
  RunContext& ctx;
  const ReportEntries& entries;
  std::string& clientId;
  int16_t& ledgerOption;
};

// The entry of the type with the run state's own values, so that a report
// that changes its output mode or date changes OUTMODE or RPTDATE. True when
// the request starts over (the account detail chain).
bool call_entry(Request& r, const ReportType& type) {
  RunState& s = r.ctx.state();
  if (!type.stmttype_on_call.empty()) s.STMTTYPE = std::string(type.stmttype_on_call);
  if (type.shape == EntryShape::kModeOption) s.LEDGOPT = r.ledgerOption;
  // The account detail's account number is in RPTDATE; an empty one ends
  // the chain, any other is reported and the request starts over.
  if (type.repeats && s.RPTDATE.empty()) return false;
  std::string& first = type.shape == EntryShape::kDate ? s.RPTDATE : s.OUTMODE;
  call_report_entry(r.ctx, r.entries, type, r.clientId, first, s.LEDGOPT);
  return type.repeats;
}

// True when the dialog ended on a refused OK.
bool show_options_dialog(RunContext& ctx, std::string_view title) {
  OptionsDialog dialog(ctx, std::string(title));
  ctx.platform().run_dialog(dialog);
  // A platform without a modal loop of its own may hand the dialog back
  // open; it is ended as a user pressing OK would end it.
  if (dialog.is_open()) confirm_or_cancel(dialog);
  return dialog.ended_on_refusal();
}

// Stores the request, loads the client profile and sets the defaults of the
// type's dialog.
const ReportType& start_request(RunContext& ctx, std::string& clientId, std::string& outMode,
                                const std::string& reportType) {
  RunState& s = ctx.state();
  FileTable& files = ctx.files();
  s.CLIENTDIR = clientId;
  s.OUTMODE = outMode;
  s.RPTTYPE = reportType;

  // The current period's record count is the journal's default range end.
  files.open_records(kCountFileNumber, client_path(clientId, kControlFileName), kControlRecordLength);
  LOADCLIENT(ctx, clientId);
  s.RPTDATE = s.CURDATE;
  const int16_t count = ControlRecord(files.record(kCountFileNumber, 1)).TRANCOUNT();
  files.close(kCountFileNumber);
  s.CANCELLED = 0;
  s.RECTO = number_digits(count);
  s.RECFROM = "1";

  const ReportType& type = find_report_type(s.RPTTYPE);
  s.DLGSHRINK = type.shrink;
  type.defaults(s);
  return type;
}

// After the dialog: the caller learns of a cancel, or the report file is
// made ready for the chosen output. False when the request was cancelled.
bool prepare_output(RunContext& ctx, std::string& clientId, std::string& outMode) {
  RunState& s = ctx.state();
  FileTable& files = ctx.files();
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
      use_screen_rules(s);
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
    Failures::Armed handler(r.ctx.failures());
    const bool again = call_entry(r, type);
    r.ctx.files().close_all();
    return again;
  } catch (const HostError& e) {
    r.ctx.message("this is error " + number_text(e.number()), Finding::Kind::error, Finding::Reason::report_error);
    r.ctx.files().close_all();
    return false;
  }
}

// One request; true when it is to start over. ok_refused: its dialog ended
// on a refused OK.
bool request(RunContext& ctx, const ReportEntries& entries, std::string& clientId, std::string& outMode,
             const std::string& reportType, int16_t& ledgerOption, bool& ok_refused) {
  const ReportType& type = start_request(ctx, clientId, outMode, reportType);
  outMode = "P";
  ok_refused = show_options_dialog(ctx, type.title);
  if (!prepare_output(ctx, clientId, outMode)) return false;
  Request r{ctx, entries, clientId, ledgerOption};
  return dispatch(r, type);
}

// How the request ended, as the run's finding: a dialog cancelled, or
// ended on options it refused; an account detail chain in which no account
// ran. A chain that ran its accounts ends with its next dialog cancelled or
// left empty, as it should.
void note_end(RunContext& ctx, int called_before, bool ok_refused) {
  const ReportType& type = find_report_type(ctx.state().RPTTYPE);
  const bool ran = ctx.outcome().entries_called > called_before;
  if (type.repeats && ran) return;
  if (ctx.state().CANCELLED == 0) {
    if (type.repeats && !ctx.outcome().failed())
      ctx.add_finding({Finding::Kind::refused, Finding::Reason::no_account, {}, "no account was given"});
    return;
  }
  // Refused options end the dialog cancelled, as the host's own dialog
  // would be left; the reason tells the two apart.
  if (ok_refused)
    ctx.add_finding({Finding::Kind::cancelled, Finding::Reason::options_refused, {}, std::string(kInvalidMessage)});
  else
    ctx.add_finding({Finding::Kind::cancelled, Finding::Reason::cancelled, {}, "cancelled"});
}

}  // namespace

const ReportEntries& library_report_entries() { return kLibraryEntries; }

bool has_report(const ReportEntries& entries, const ReportType& type) {
  switch (type.shape) {
    case EntryShape::kMode:
      return type.mode_entry && entries.*type.mode_entry;
    case EntryShape::kModeOption:
      return type.ledger_entry && entries.*type.ledger_entry;
    case EntryShape::kDate:
      return type.date_entry && entries.*type.date_entry;
  }
  return false;
}

bool call_report_entry(RunContext& ctx, const ReportEntries& entries, const ReportType& type, std::string& clientId,
                       std::string& first, int16_t& option) {
  if (!has_report(entries, type)) return false;
  // The report runs with the entry's own error handler disarmed: its
  // failures are its own to handle or to ignore.
  Failures::Disarmed own(ctx.failures());
  ++ctx.outcome().entries_called;
  switch (type.shape) {
    case EntryShape::kMode:
      (entries.*type.mode_entry)(ctx, clientId, first);
      break;
    case EntryShape::kModeOption:
      (entries.*type.ledger_entry)(ctx, clientId, first, option);
      break;
    case EntryShape::kDate:
      (entries.*type.date_entry)(ctx, clientId, first);
      break;
  }
  return true;
}

void REPORTPROC(RunContext& ctx, std::string& clientId, std::string& outMode, std::string& reportType,
                int16_t& ledgerOption) {
  REPORTPROC(ctx, library_report_entries(), clientId, outMode, reportType, ledgerOption);
}

void REPORTPROC(RunContext& ctx, const ReportEntries& entries, std::string& clientId, std::string& outMode,
                std::string& reportType, int16_t& ledgerOption) {
  // The account detail chain repeats the whole request, as many times as
  // the user enters accounts, without growing the stack: each round starts
  // with every file closed and the caller's outMode as the last round left
  // it. A round whose report let the client's lock go (for the viewer)
  // takes it again before the next; refused, the chain ends.
  const int called_before = ctx.outcome().entries_called;
  bool ok_refused = false;
  std::string type = reportType;
  while (request(ctx, entries, clientId, outMode, type, ledgerOption, ok_refused) && ctx.retake_client_lock())
    type = ctx.state().RPTTYPE;
  note_end(ctx, called_before, ok_refused);
}

}  // namespace qlrpt
