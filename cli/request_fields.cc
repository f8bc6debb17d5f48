/*
 * Offers the fields of the report dialogs as command-line options and turns those given into a
 * script of dialog actions. The constructor registers the options and keeps their pointers; after
 * the parse, actions() walks the parser's record of their order and matches each entry to its
 * pointer. Values are stored per option, so counters pair each appearance with its own value. An
 * option that the chosen report type's dialog lacks ends the walk with a message.
 */
#include "cli/request_fields.h"

#include <CLI/CLI.hpp>

#include <vector>

#include "core/dialog_model.h"

namespace qlrpt {

namespace {

// "ID=TEXT": an edit box id and the text typed into it (which may be empty
// or hold further "="). The check lets through at most four digits, so the
// id always converts.
DialogAction typing(const std::string& arg) {
  // Splits at the first "=", so "101=A=B" types "A=B" into box 101.
  const std::size_t eq = arg.find('=');
  return {DialogAction::Kind::kType, std::stoi(arg.substr(0, eq)), arg.substr(eq + 1)};
}

std::string typing_check(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  // The first character that is not a digit must be the "=" itself: "101=A" passes with both at 3,
  // while "10x=A" fails because the "x" stands at 2, before the "=" at 3.
  const bool id_digits = eq != std::string::npos && eq > 0 && eq <= 4 &&
                         arg.find_first_not_of("0123456789") >= eq;
  return id_digits ? std::string() : "wants ID=TEXT, an edit box id and the text to type";
}

}  // namespace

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
  // The fields of every dialog are added, as the report type is itself an argument and still
  // unknown here; actions() later refuses those that do not fit. The pointers kept to the table's
  // entries require the table to outlive this object.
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

// Sets problem only on failure and never clears it, so the caller must pass it in empty. The
// command must have been parsed.
std::vector<DialogAction> DialogOptions::actions(const ReportType& type, std::string& problem) const {
  std::vector<DialogAction> actions;
  std::size_t typed = 0, clicked = 0;
  // One counter per field: with --account A --account B, the first appearance takes value 0, "A",
  // and the second takes value 1, "B".
  std::vector<std::size_t> used(fields_.size(), 0);
  const auto refuse = [&](std::string what) {
    problem = what + " is not part of the " + std::string(type.code) + " dialog (see ledgerly request " +
              std::string(type.code) + " --help)";
    return std::vector<DialogAction>{};
  };
  // The options without a button stay null and match none parsed.
  for (const CLI::Option* opt : command_->parse_order()) {
    if (opt == type_) {
      // The check on --type has already passed this text, which typing() needs for its conversion
      // to a number.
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
      const DialogField* field = find_dialog_field(type.form, fields_[i].second->option);
      if (!field) return refuse("--" + std::string(fields_[i].second->option));
      const std::size_t n = used[i]++;
      // Only a field that types into an edit box has a value to check; one that just clicks goes
      // straight on.
      if (field->edit_box) {
        const std::string& value = opt->results().at(n);
        if (const std::optional<std::string> why = value_problem(*field, value)) {
          problem = "--" + std::string(field->option) + " '" + value + "': " + *why;
          return {};
        }
      }
      // One option can give up to three actions, and their order matters: the click first, then
      // the text, and OK last, since OK confirms what was entered before it. For the DET request,
      // --account A becomes typing "A" into box 101 and then OK.
      if (field->click) actions.push_back({DialogAction::Kind::kClick, field->click, {}});
      if (field->edit_box) actions.push_back({DialogAction::Kind::kType, field->edit_box, opt->results().at(n)});
      if (field->then_ok) actions.push_back({DialogAction::Kind::kOk, 0, {}});
    }
  }
  return actions;
}

}  // namespace qlrpt
