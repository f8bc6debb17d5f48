#include "cli/request_fields.h"

#include <CLI/CLI.hpp>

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

// "ID=TEXT": an edit box id and the text typed into it (which may be empty
// or hold further "="). The check lets through at most four digits, so the
// id always converts.
DialogAction typing(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  return {DialogAction::Kind::kType, std::stoi(arg.substr(0, eq)), arg.substr(eq + 1)};
}

std::string typing_check(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  const bool id_digits = eq != std::string::npos && eq > 0 && eq <= 4 &&
                         arg.find_first_not_of("0123456789") >= eq;
  return id_digits ? std::string() : "wants ID=TEXT, an edit box id and the text to type";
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

// A field's 0 stands for no box or button, never for one of id 0.
bool has_edit_box(DialogForm form, int id) {
  if (id == ids::kReportDate) return true;
  for (const DialogField& f : dialog_fields(form))
    if (f.edit_box != 0 && f.edit_box == id) return true;
  return false;
}

bool has_button(DialogForm form, int id) {
  if (id == ids::kOk || id == ids::kCancel) return true;
  for (const DialogField& f : dialog_fields(form))
    if (f.click != 0 && f.click == id) return true;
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

DialogOptions::DialogOptions(CLI::App& command, Buttons buttons) : command_(&command) {
  // The actions are kept as options of their own; their order across
  // options comes from the parse order.
  type_ = command.add_option("--type", "Type TEXT into edit box ID (ID=TEXT)")
              ->type_name("ID=TEXT")
              ->check(CLI::Validator(typing_check, ""))
              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  if (buttons == Buttons::kButtons)
    click_ = command.add_option("--click", "Click option button 124 or 125, OK 103 or Cancel 113")
                 ->type_name("ID")
                 ->check(CLI::Range(1, 9999))
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  for (const DialogField& f : all_dialog_fields()) {
    const std::string name = "--" + std::string(f.option);
    CLI::Option* opt = f.value_name.empty() ? command.add_flag(name)
                                            : command.add_option(name)->type_name(std::string(f.value_name));
    opt->description(std::string(f.help) + " (see ledgerly request TYPE --help)")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    fields_.emplace_back(opt, &f);
  }
  if (buttons == Buttons::kButtons) {
    ok_ = command.add_flag("--ok")->description("Press OK");
    enter_ = command.add_flag("--enter")->description("Press Enter");
    cancel_ = command.add_flag("--cancel")->description("Press Cancel");
  }
}

std::vector<DialogAction> DialogOptions::actions(const ReportType& type, std::string& problem) const {
  std::vector<DialogAction> actions;
  std::size_t typed = 0, clicked = 0;
  std::vector<std::size_t> used(fields_.size(), 0);
  const auto refuse = [&](std::string what) {
    problem = what + " is not part of the " + std::string(type.code) + " dialog (see ledgerly request " +
              std::string(type.code) + " --help)";
    return std::vector<DialogAction>{};
  };
  // The options without a button stay null and match none parsed.
  for (const CLI::Option* opt : command_->parse_order()) {
    if (opt == type_) {
      DialogAction a = typing(type_->results().at(typed++));
      if (!has_edit_box(type.form, a.id)) return refuse("edit box " + std::to_string(a.id));
      actions.push_back(std::move(a));
    } else if (opt == click_) {
      const int id = std::stoi(click_->results().at(clicked++));
      if (!has_button(type.form, id)) return refuse("button " + std::to_string(id));
      actions.push_back({DialogAction::Kind::kClick, id, {}});
    } else if (opt == ok_) {
      actions.push_back({DialogAction::Kind::kOk, 0, {}});
    } else if (opt == enter_) {
      actions.push_back({DialogAction::Kind::kEnter, 0, {}});
    } else if (opt == cancel_) {
      actions.push_back({DialogAction::Kind::kCancel, 0, {}});
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (opt != fields_[i].first) continue;
      // The option's meaning in this type's dialog, which may differ from
      // another's of the same name (--account).
      const DialogField* field = nullptr;
      for (const DialogField& f : dialog_fields(type.form))
        if (f.option == fields_[i].second->option) field = &f;
      if (!field) return refuse("--" + std::string(fields_[i].second->option));
      const std::size_t n = used[i]++;
      if (field->click) actions.push_back({DialogAction::Kind::kClick, field->click, {}});
      if (field->edit_box) actions.push_back({DialogAction::Kind::kType, field->edit_box, opt->results().at(n)});
      if (field->then_ok) actions.push_back({DialogAction::Kind::kOk, 0, {}});
    }
  }
  return actions;
}

}  // namespace qlrpt
