/*
 * Holds the fixed table of report types and looks rows up by code. A row carries the data and
 * functions that differ between reports: its defaults, its entry and the test that accepts the
 * dialog's input. The defaults functions write into the run state they are given, and the accept
 * tests only read it. A lookup that fails yields a placeholder row instead of a null, so callers
 * always get a usable reference.
 */
#include "core/report_type.h"

#include "core/host_text.h"
#include "core/run_state.h"

namespace qlrpt {

namespace {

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

bool always(const RunState&) { return true; }
bool never(const RunState&) { return false; }
// Scope "A" needs no account; scope "1" needs a non-empty one, and any other scope is refused.
bool ytd_scope_given(const RunState& s) { return s.YTDSCOPE == "A" || (s.YTDSCOPE == "1" && !s.YTDACCT.empty()); }
bool record_range_given(const RunState& s) {
  const double from = text_value(s.RECFROM);
  // Both bounds are parsed as numbers, so an empty or non-numeric start reads as 0 and is refused.
  // "5" to "5" passes, "5" to "3" does not. The upper bound is not compared with any file's record
  // count.
  return from >= 1 && text_value(s.RECTO) >= from;
}

using E = ReportEntries;
using S = EntryShape;
using F = DialogForm;

// code, title, shrink, defaults, entry, shape, arguments, entry member (by
// shape), STMTTYPE on call, repeats, " /80", dialog form, OK accepts
constexpr ReportType kTypes[] = {
    {"JRNL", "Print Journal", 14, journal_defaults, "PRNTJRNL", S::kMode, "OUTMODE", &E::PRNTJRNL, nullptr, nullptr, "JRNL", false, true, F::kJournal, record_range_given},
    {"LEDG", "Print Ledger", 54, no_defaults, "PRINTLEDGER", S::kModeOption, "OUTMODE OPTION", nullptr, &E::PRINTLEDGER, nullptr, "LEDG", false, true, F::kCommon, always},
    {"TB", "Trial Balance", 14, trial_balance_defaults, "TRIALBALANCE", S::kMode, "OUTMODE", &E::TRIALBALANCE, nullptr, nullptr, "", false, true, F::kTrialBalance, always},
    {"CIP", "Print CIP Report", 28, statement_defaults, "PRTCIPX", S::kMode, "OUTMODE", &E::PRTCIPX, nullptr, nullptr, "", false, false, F::kStatement, always},
    {"YTD", "Print Y-T-D Detail", 40, ytd_defaults, "LEDYD", S::kMode, "OUTMODE", &E::LEDYD, nullptr, nullptr, "", false, true, F::kYtd, ytd_scope_given},
    {"GPA", "Print Gross Profit Analysis", 54, no_defaults, "GPAX", S::kMode, "OUTMODE", &E::GPAX, nullptr, nullptr, "", false, false, F::kCommon, always},
    {"DET", "Print Transaction Detail", 70, account_detail_defaults, "QLDET", S::kDate, "ACCOUNT", nullptr, nullptr, &E::QLDET, "", true, false, F::kAccount, always},
    {"TAXSUM", "COA Income Tax Summary", 59, no_defaults, "QLTAX1", S::kDate, "REPORTDATE", nullptr, nullptr, &E::QLTAX1, "", false, true, F::kCommon, always},
};
// Its empty code is what marks it as unknown, so no row of kTypes may have an empty code. All
// three entry pointers are null and must not be called; its accept test refuses every state.
constexpr ReportType kUnknown{"", "", 0, no_defaults, "", S::kMode, "", nullptr, nullptr, nullptr, "", false, false, F::kCommon, never};

}  // namespace

// The span views static storage, so it stays valid for the whole run; the placeholder row is not
// in it.
std::span<const ReportType> report_types() { return kTypes; }

// Codes match exactly, letter case included, and the first matching row wins, so codes must stay
// unique.
const ReportType& find_report_type(std::string_view code) {
  for (const ReportType& t : kTypes)
    if (t.code == code) return t;
  return kUnknown;
}

// Tests the found row's code, not the argument; an empty argument matches no row and is therefore
// unknown too.
bool is_known_report_type(std::string_view code) { return !find_report_type(code).code.empty(); }

}  // namespace qlrpt
