/*
 * Describes each dialog form as a table of named fields, and answers lookups, value checks and
 * help text from those tables. dialog_fields picks the table for a form, find_dialog_field picks a
 * row in it, and value_problem judges a value by that row's rule. The rows only describe clicks
 * and typing; nothing here performs them. The tables are constants with static lifetime, so the
 * spans and pointers handed out stay valid for the whole run.
 */
#include "entry/named_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/dialog_model.h"
#include "data/client_check.h"

namespace qlrpt {

namespace {

namespace ids = dialog_ids;

// The default text can be a phrase for the reader, as here, so it is not necessarily something
// that could be typed into the box.
constexpr DialogField kDate{"date", "MMDDYY", "report date", "the period's end", 0, ids::kReportDate, false,
                            ValueRule::kDate};

constexpr DialogField kCommonFields[] = {kDate};
// The order matters: kAllFields picks rows out of this table and the ones below by index, so a row
// inserted in the middle changes which options it lists.
constexpr DialogField kJournalFields[] = {
    kDate,
    {"sort", "N|J|E|R", "sort by None, Journal, Explanation or Reference", "N", 0, ids::kJournalSort, false,
     ValueRule::kChoice},
    {"from", "N", "first record to print", "1", 0, ids::kRecordFrom, false, ValueRule::kRange, 1, 32767},
    {"to", "N", "last record to print", "the period's record count", 0, ids::kRecordTo, false, ValueRule::kRange, 1,
     32767},
};
constexpr DialogField kTrialBalanceFields[] = {
    kDate,
    {"blank-lines", "0-9", "blank lines between accounts", "0", 0, ids::kBlankLines, false, ValueRule::kRange, 0, 9},
    {"zero-balances", "Y|N", "print accounts with a zero balance", "Y", 0, ids::kPrintZero, false, ValueRule::kChoice},
};
constexpr DialogField kStatementFields[] = {
    kDate,
    {"statement-type", "1|2|3", "1 month and year to date, 2 comparative, 3 three-column year to date", "1", 0,
     ids::kStatementType, false, ValueRule::kChoice},
};
// The account row both selects the one-account button and fills the account box. It names no rule,
// so it falls back to kAnyText.
constexpr DialogField kYtdFields[] = {
    kDate,
    {"all-accounts", "", "print every account (the default)", "", ids::kAllAccounts, 0, false, ValueRule::kFlag},
    {"account", "A", "print account A only", "", ids::kOneAccount, ids::kYtdAccount},
};
// The account form reuses the report date box for its account number, so this row must keep the
// kAnyText default; a date rule would refuse ordinary accounts.
constexpr DialogField kAccountFields[] = {
    {"account", "A", "the detail of account A; given again, the next dialog of the chain", "", 0, ids::kReportDate,
     true},
};

// Each option name once; an option of several forms means each form's own.
constexpr DialogField kAllFields[] = {
    kDate, kJournalFields[1], kJournalFields[2], kJournalFields[3], kTrialBalanceFields[1], kTrialBalanceFields[2],
    kStatementFields[1], kYtdFields[1],
    {"account", "A", "DET: the next account of the chain (101=A, then OK); YTD: print account A only"}};

bool digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); });
}

int number(std::string_view t) {
  int n = 0;
  // On overflow from_chars leaves n at 0, so callers must limit the length first, as value_problem
  // does with five digits.
  std::from_chars(t.data(), t.data() + t.size(), n);
  return n;
}

// The dialog's date forms as the reports read them: six digits MMDDYY, or
// two digits each with "/" or "-" between them.
bool is_dialog_date(std::string_view t) {
  // Both separators must be the same: "03/31/24" is checked as "033124", while "03/31-24" goes to
  // is_mmddyy unchanged.
  if (t.size() == 8 && (t[2] == '/' || t[2] == '-') && t[5] == t[2])
    return is_mmddyy(std::string(t.substr(0, 2)) + std::string(t.substr(3, 2)) + std::string(t.substr(6, 2)));
  return is_mmddyy(t);
}

bool is_choice(std::string_view choices, std::string_view value) {
  if (value.size() != 1) return false;
  const char v = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  // Compares only the character after each bar, so choices must be single characters, with letters
  // in upper case. For "j" in "N|J|E|R", N at 0 fails, the bar at 1 moves on to 2, and J matches.
  for (std::size_t at = 0; at < choices.size(); at = choices.find('|', at) + 1) {
    if (choices[at] == v) return true;
    // Without this break, npos + 1 would wrap to 0 and an unmatched value would loop for ever.
    if (choices.find('|', at) == std::string_view::npos) break;
  }
  return false;
}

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

// Searches the form's own table, not kAllFields, whose merged "account" row carries no button, box
// or OK step.
const DialogField* find_dialog_field(DialogForm form, std::string_view option) {
  for (const DialogField& f : dialog_fields(form))
    if (f.option == option) return &f;
  return nullptr;
}

// A field's 0 stands for no box or button, never for one of id 0.
bool has_edit_box(DialogForm form, int id) {
  if (id == ids::kReportDate) return true;
  for (const DialogField& f : dialog_fields(form))
    if (f.edit_box != 0 && f.edit_box == id) return true;
  return false;
}

bool has_button(DialogForm form, int id) {
  // OptionsDialog gives every form these two buttons, but no field row lists them, so the search
  // below would miss them.
  if (id == ids::kOk || id == ids::kCancel) return true;
  for (const DialogField& f : dialog_fields(form))
    if (f.click != 0 && f.click == id) return true;
  return false;
}

std::optional<std::string> value_problem(const DialogField& field, std::string_view value) {
  switch (field.rule) {
    case ValueRule::kAnyText:
    case ValueRule::kFlag:
      return std::nullopt;
    case ValueRule::kDate:
      if (value.empty() || is_dialog_date(value)) return std::nullopt;
      return "not a date MMDDYY, MM/DD/YY or MM-DD-YY";
    case ValueRule::kChoice:
      if (is_choice(field.value_name, value)) return std::nullopt;
      return "not one of " + std::string(field.value_name);
    case ValueRule::kRange:
      // The tests run in this order so that number sees only one to five digits, which fit an int.
      // Signs and spaces are refused and leading zeros pass: for blank-lines, "007" is 7 and
      // accepted, while "10" is above 9 and refused.
      if (digits(value) && value.size() <= 5 && number(value) >= field.low && number(value) <= field.high)
        return std::nullopt;
      return "not a whole number from " + std::to_string(field.low) + " to " + std::to_string(field.high);
  }
  return std::nullopt;
}

std::string options_refused_message(const ReportType& type) {
  return "the " + std::string(type.code) + " dialog does not accept these options";
}

std::string report_type_help(const ReportType& type) {
  std::string s = std::string(type.code) + ": " + std::string(type.title) + " (entry " + std::string(type.entry) + ")\n";
  s += "Usage: ledgerly request CLIENT " + std::string(type.code) + " [OPTIONS]\n\nFields of its dialog:\n";
  for (const DialogField& f : dialog_fields(type.form)) {
    std::string line = "  --" + std::string(f.option);
    if (!f.value_name.empty()) line += " " + std::string(f.value_name);
    // Pads to column 27 so the help texts line up, or adds a single space when the option is
    // already too long. "  --sort N|J|E|R" is 16 characters and gains 11 spaces.
    line.resize(std::max<std::size_t>(line.size() + 1, 27), ' ');
    line += std::string(f.help);
    // The parts follow the order of the actions: click, type, then OK. Zero means no such step and
    // prints nothing.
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
