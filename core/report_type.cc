/*
 * Keeps the fixed table that ties a report code to its dialog defaults, its acceptance test, the
 * entry to call and its export columns, and answers lookups in it. The small functions at the top
 * are reached through pointers stored in the rows, so a caller works from a row without switching
 * on the code. Lookups share one scan that falls back to a separate row with an empty code, and
 * that empty code is the sign of "not found". Rows, column arrays and names are compile-time
 * constants, so the references and spans handed out stay valid for the whole run.
 */
#include "core/report_type.h"

#include "core/host_text.h"
#include "core/run_state.h"

namespace qlrpt {

namespace {

// Sets the sort code only: the record range keeps what the run state holds, and record_range_given
// judges it on OK.
void journal_defaults(RunState& s) { s.JRNLSORT = "N"; }
void trial_balance_defaults(RunState& s) {
  s.BLANKLINES = "0";
  s.PRTZERO = "Y";
}
void statement_defaults(RunState& s) { s.STMTTYPE = "1"; }
// The account box starts empty, so no earlier account is reported unseen.
void ytd_defaults(RunState& s) {
  // "A" satisfies ytd_scope_given by itself, so the defaults are acceptable although the account
  // is empty.
  s.YTDSCOPE = "A";
  s.YTDACCT.clear();
}
// RPTDATE carries the account number for this type, so clearing it keeps a report date from being
// taken for an account. The mode is set here because a kDate entry receives no mode argument.
void account_detail_defaults(RunState& s) {
  s.RPTDATE.clear();
  s.OUTMODE = "S";
}
// Does nothing, so that a row without defaults still has a function to call instead of a null
// pointer.
void no_defaults(RunState&) {}

bool always(const RunState&) { return true; }
bool never(const RunState&) { return false; }
// "A" passes whatever YTDACCT holds, "1" needs a non-empty account, and any other scope is
// refused. Whether the account exists is not checked.
bool ytd_scope_given(const RunState& s) { return s.YTDSCOPE == "A" || (s.YTDSCOPE == "1" && !s.YTDACCT.empty()); }
// Both ends are inclusive bounds: 5 to 5 passes, 5 to 4 is refused, and a start of 0 fails before
// RECTO is looked at. No upper limit is tested here.
bool record_range_given(const RunState& s) {
  const double from = text_value(s.RECFROM);
  return from >= 1 && text_value(s.RECTO) >= from;
}

using T = ColumnType;

// The export's columns of each report: one per printed column that carries
// a figure or a text of its own, in the page's order.
constexpr Column kJournalColumns[] = {
    {"record", T::kCount},         {"date", T::kDate},     {"reference", T::kText}, {"explanation", T::kText},
    {"account", T::kAccount},      {"amount", T::kAmount}, {"reference_total", T::kAmount},
    {"journal", T::kText},         {"entries", T::kCount}, {"journal_total", T::kAmount},
    {"debit", T::kAmount},         {"credit", T::kAmount},
};
// A row keeps only a span over its column array, so these arrays must have static storage; the
// span takes its length from the array.
constexpr Column kLedgerColumns[] = {
    {"account", T::kAccount},   {"description", T::kText},       {"record", T::kCount},  {"date", T::kDate},
    {"reference", T::kText},    {"explanation", T::kText},       {"journal", T::kText},
    {"transaction_total", T::kAmount}, {"debit", T::kAmount},    {"credit", T::kAmount},
    {"chart_postings", T::kAmount},    {"difference", T::kAmount},
};
constexpr Column kTrialBalanceColumns[] = {
    {"account", T::kAccount},               {"description", T::kText},
    {"ledger_debit", T::kAmount},           {"ledger_credit", T::kAmount},
    {"balance_sheet_debit", T::kAmount},    {"balance_sheet_credit", T::kAmount},
    {"income_statement_debit", T::kAmount}, {"income_statement_credit", T::kAmount},
    {"difference", T::kAmount},
};
// Each figure in the column of what it is: the month, the year to date or
// last year, whichever two (or one) the statement type prints.
constexpr Column kStatementColumns[] = {
    {"description", T::kText}, {"period", T::kAmount}, {"ytd", T::kAmount}, {"last_year", T::kAmount},
};
// The period is a whole number here, while the statement's column of the same name is an amount.
constexpr Column kYtdColumns[] = {
    {"account", T::kAccount}, {"description", T::kText}, {"period", T::kCount}, {"date", T::kDate},
    {"reference", T::kText},  {"journal", T::kText},     {"explanation", T::kText},
    {"debit", T::kAmount},    {"credit", T::kAmount},
};
constexpr Column kGrossProfitColumns[] = {
    {"description", T::kText},
    {"period_sales", T::kAmount}, {"period_costs", T::kAmount}, {"period_profit", T::kAmount}, {"period_percent", T::kPercent},
    {"ytd_sales", T::kAmount},    {"ytd_costs", T::kAmount},    {"ytd_profit", T::kAmount},    {"ytd_percent", T::kPercent},
};
constexpr Column kAccountDetailColumns[] = {
    {"account", T::kAccount}, {"description", T::kText}, {"record", T::kCount},  {"date", T::kDate},
    {"reference", T::kText},  {"explanation", T::kText}, {"journal", T::kText},
    {"debit", T::kAmount},    {"credit", T::kAmount},
};
constexpr Column kTaxSummaryColumns[] = {
    {"tax_form", T::kText},     {"tax_line", T::kText},    {"description", T::kText},
    {"line_total", T::kAmount}, {"form_total", T::kAmount},
};

using E = ReportEntries;
using S = EntryShape;
using F = DialogForm;

// code, title, shrink, defaults, entry, shape, arguments, entry member (by
// shape), STMTTYPE on call, repeats, " /80", dialog form, OK accepts, export
// columns
constexpr ReportType kTypes[] = {
    {"JRNL", "Print Journal", 14, journal_defaults, "PRNTJRNL", S::kMode, "OUTMODE", &E::PRNTJRNL, nullptr, nullptr, "JRNL", false, true, F::kJournal, record_range_given, kJournalColumns},
    {"LEDG", "Print Ledger", 54, no_defaults, "PRINTLEDGER", S::kModeOption, "OUTMODE OPTION", nullptr, &E::PRINTLEDGER, nullptr, "LEDG", false, true, F::kCommon, always, kLedgerColumns},
    {"TB", "Trial Balance", 14, trial_balance_defaults, "TRIALBALANCE", S::kMode, "OUTMODE", &E::TRIALBALANCE, nullptr, nullptr, "", false, true, F::kTrialBalance, always, kTrialBalanceColumns},
    {"CIP", "Print CIP Report", 28, statement_defaults, "PRTCIPX", S::kMode, "OUTMODE", &E::PRTCIPX, nullptr, nullptr, "", false, false, F::kStatement, always, kStatementColumns},
    {"YTD", "Print Y-T-D Detail", 40, ytd_defaults, "LEDYD", S::kMode, "OUTMODE", &E::LEDYD, nullptr, nullptr, "", false, true, F::kYtd, ytd_scope_given, kYtdColumns},
    {"GPA", "Print Gross Profit Analysis", 54, no_defaults, "GPAX", S::kMode, "OUTMODE", &E::GPAX, nullptr, nullptr, "", false, false, F::kCommon, always, kGrossProfitColumns},
    {"DET", "Print Transaction Detail", 70, account_detail_defaults, "QLDET", S::kDate, "ACCOUNT", nullptr, nullptr, &E::QLDET, "", true, false, F::kAccount, always, kAccountDetailColumns},
    {"TAXSUM", "COA Income Tax Summary", 59, no_defaults, "QLTAX1", S::kDate, "REPORTDATE", nullptr, nullptr, &E::QLTAX1, "", false, true, F::kCommon, always, kTaxSummaryColumns},
};
// Stands outside kTypes, so listing the types never shows it. Its defaults and accepts are real
// functions and can be called unchecked, but its three entry members are null.
constexpr ReportType kUnknown{"", "", 0, no_defaults, "", S::kMode, "", nullptr, nullptr, nullptr, "", false, false, F::kCommon, never};

}  // namespace

// Without a default label, a compiler can warn when a new column type is left out; the last return
// covers a value outside the enumeration.
std::string_view column_type_name(ColumnType type) {
  switch (type) {
    case ColumnType::kText: return "text";
    case ColumnType::kAmount: return "amount";
    case ColumnType::kPercent: return "percent";
    case ColumnType::kDate: return "date";
    case ColumnType::kAccount: return "account";
    case ColumnType::kCount: return "count";
  }
  return "text";
}

std::span<const ReportType> report_types() { return kTypes; }

const ReportType& find_report_type(std::string_view code) {
  // The first match wins, so a repeated code would hide the later row.
  for (const ReportType& t : kTypes)
    if (t.code == code) return t;
  return kUnknown;
}

// Relies on no table row having an empty code; an empty argument therefore gives false.
bool is_known_report_type(std::string_view code) { return !find_report_type(code).code.empty(); }

const ReportType* find_report_code(std::string_view code) {
  // Finds only rows whose code is in capitals: "tb" becomes "TB" and matches. The reference leads
  // into the table, not to the converted text, so its address may be returned.
  const ReportType& t = find_report_type(upper(code));
  return t.code.empty() ? nullptr : &t;
}

}  // namespace qlrpt
