#include "cli/request_fields.h"

#include <vector>

#include "core/dialog_model.h"

namespace qlrpt {

namespace {

namespace ids = dialog_ids;

constexpr DialogField kDate{"date", "MMDDYY", "report date", "the period's end", 0, ids::kReportDate};

constexpr DialogField kCommonFields[] = {kDate};
constexpr DialogField kJournalFields[] = {
    kDate,
    {"sort", "N|J|E|R", "sort by None, Journal, Explanation or Reference", "N", 0, ids::kJournalSort},
    {"from", "N", "first record to print", "1", 0, ids::kRecordFrom},
    {"to", "N", "last record to print", "the period's record count", 0, ids::kRecordTo},
};
constexpr DialogField kTrialBalanceFields[] = {
    kDate,
    {"blank-lines", "0-9", "blank lines between accounts", "0", 0, ids::kBlankLines},
    {"zero-balances", "Y|N", "print accounts with a zero balance", "Y", 0, ids::kPrintZero},
};
constexpr DialogField kStatementFields[] = {
    kDate,
    {"statement-type", "1|2|3", "1 month and year to date, 2 comparative, 3 three-column year to date", "1", 0,
     ids::kStatementType},
};
constexpr DialogField kYtdFields[] = {
    kDate,
    {"all-accounts", "", "print every account (the default)", "", ids::kAllAccounts, 0},
    {"account", "A", "print account A only", "", ids::kOneAccount, ids::kYtdAccount},
};
constexpr DialogField kAccountFields[] = {
    {"account", "A", "the detail of account A; given again, the next dialog of the chain", "", 0, ids::kReportDate,
     true},
};

// Each option name once; an option of several forms means each form's own.
constexpr DialogField kAllFields[] = {
    kDate, kJournalFields[1], kJournalFields[2], kJournalFields[3], kTrialBalanceFields[1], kTrialBalanceFields[2],
    kStatementFields[1], kYtdFields[1],
    {"account", "A", "DET: the next account of the chain (101=A, then OK); YTD: print account A only"}};

}  // namespace

std::span<const DialogField> dialog_fields(DialogForm form) {
  switch (form) {
    case DialogForm::kCommon: return kCommonFields;
    case DialogForm::kJournal: return kJournalFields;
    case DialogForm::kTrialBalance: return kTrialBalanceFields;
    case DialogForm::kStatement: return kStatementFields;
    case DialogForm::kYtd: return kYtdFields;
    case DialogForm::kAccount: return kAccountFields;
  }
  return {};
}

std::span<const DialogField> all_dialog_fields() { return kAllFields; }

bool has_edit_box(DialogForm form, int id) {
  if (id == ids::kReportDate) return true;
  for (const DialogField& f : dialog_fields(form))
    if (f.edit_box == id) return true;
  return false;
}

bool has_button(DialogForm form, int id) {
  if (id == ids::kOk || id == ids::kCancel) return true;
  for (const DialogField& f : dialog_fields(form))
    if (f.click == id) return true;
  return false;
}

std::string report_type_help(const ReportType& type) {
  std::string s = std::string(type.code) + ": " + std::string(type.title) + " (entry " + std::string(type.entry) + ")\n";
  s += "Usage: ledgerly request CLIENT " + std::string(type.code) + " [OPTIONS]\n\nFields of its dialog:\n";
  for (const DialogField& f : dialog_fields(type.form)) {
    std::string line = "  --" + std::string(f.option);
    if (!f.value_name.empty()) line += " " + std::string(f.value_name);
    line.resize(std::max<std::size_t>(line.size() + 1, 27), ' ');
    line += std::string(f.help);
    if (f.click) line += "; clicks " + std::to_string(f.click);
    if (f.edit_box) line += (f.click ? ", types into " : "; types into ") + std::to_string(f.edit_box);
    if (f.then_ok) line += ", then OK";
    if (!f.default_text.empty()) line += " (default " + std::string(f.default_text) + ")";
    s += line + "\n";
  }
  s += "  --type ID=TEXT           types TEXT into edit box ID, --click ID clicks button ID\n";
  s += "  --ok, --enter, --cancel  press OK (" + std::to_string(ids::kOk) + "), Enter, Cancel (" +
       std::to_string(ids::kCancel) + ")\n";
  s += "  -o FILE                  write the printed report to FILE (.pdf, .txt, else printer bytes)\n";
  return s;
}

}  // namespace qlrpt
