#include "core/report_type.h"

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

using E = ReportEntries;
using S = EntryShape;

constexpr ReportType kTypes[] = {
    {"JRNL", "Print Journal", 14, journal_defaults, "PRNTJRNL", S::kMode, &E::PRNTJRNL, nullptr, nullptr, "JRNL", false, true},
    {"LEDG", "Print Ledger", 54, no_defaults, "PRINTLEDGER", S::kModeOption, nullptr, &E::PRINTLEDGER, nullptr, "LEDG", false, true},
    {"TB", "Trial Balance", 14, trial_balance_defaults, "TRIALBALANCE", S::kMode, &E::TRIALBALANCE, nullptr, nullptr, "", false, true},
    {"CIP", "Print CIP Report", 28, statement_defaults, "PRTCIPX", S::kMode, &E::PRTCIPX, nullptr, nullptr, "", false, false},
    {"YTD", "Print Y-T-D Detail", 40, ytd_defaults, "LEDYD", S::kMode, &E::LEDYD, nullptr, nullptr, "", false, true},
    {"GPA", "Print Gross Profit Analysis", 54, no_defaults, "GPAX", S::kMode, &E::GPAX, nullptr, nullptr, "", false, false},
    {"DET", "Print Transaction Detail", 70, account_detail_defaults, "QLDET", S::kDate, nullptr, nullptr, &E::QLDET, "", true, false},
    {"TAXSUM", "COA Income Tax Summary", 59, no_defaults, "QLTAX1", S::kDate, nullptr, nullptr, &E::QLTAX1, "", false, true},
};
constexpr ReportType kUnknown{"", "", 0, no_defaults};

}  // namespace

std::span<const ReportType> report_types() { return kTypes; }

const ReportType& find_report_type(std::string_view code) {
  for (const ReportType& t : kTypes)
    if (t.code == code) return t;
  return kUnknown;
}

bool is_known_report_type(std::string_view code) { return !find_report_type(code).code.empty(); }

}  // namespace qlrpt
