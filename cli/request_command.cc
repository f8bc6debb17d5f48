#include "cli/request_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/state_listing.h"
#include "core/client_lock.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/report_type.h"
#include "entry/report_request.h"
#include "platform/linux_platform.h"

namespace qlrpt {

namespace {

// The first edit box of every dialog: the report date, or the account
// number of the "DET" request.
constexpr int kAccountBox = 101;

// "ID=TEXT": an edit box id and the text typed into it (which may be empty
// or hold further "=").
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

// The report types of the one table, for the help text.
std::string report_type_list() {
  std::string list = "Report type:";
  for (const ReportType& t : report_types()) list.append(" ").append(t.code);
  return list;
}

}  // namespace

RequestCommand::RequestCommand(CLI::App& app) {
  command_ = app.add_subcommand("request", "Request a report through REPORTPROC, answering its options dialog");
  command_->add_option("CLIENT", client_, "Client directory")->required();
  command_->add_option("TYPE", report_type_, report_type_list())->required();
  command_->add_option("--mode", mode_, "Output mode handed in (default S)");
  command_->add_option("--ledger-option", ledger_option_, "The ledger's option (default 0)");
  // The actions are kept as options of their own; their order across
  // options comes from the parse order.
  type_ = command_->add_option("--type", "Type TEXT into edit box ID (ID=TEXT)")
              ->type_name("ID=TEXT")
              ->check(CLI::Validator(typing_check, ""))
              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  click_ = command_->add_option("--click", "Click option button 124 or 125, OK 103 or Cancel 113")
               ->type_name("ID")
               ->check(CLI::IsMember({"124", "125", "103", "113"}))
               ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  account_ = command_->add_option("--account", "Type account A into the account box (101) and press OK")
                 ->type_name("A")
                 ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  ok_ = command_->add_flag("--ok")->description("Press OK");
  enter_ = command_->add_flag("--enter")->description("Press Enter");
  cancel_ = command_->add_flag("--cancel")->description("Press Cancel");
  command_->add_flag("--show-state", show_state_, "Print every run state field afterwards");
  command_->footer(
      "The actions go to the dialogs in order: the DET request shows one dialog per account, and --account A\n"
      "stands for --type 101=A --ok. A dialog still open when the actions run out is confirmed with OK, and\n"
      "cancelled when OK is refused. Exit status 1 when the request was cancelled. Given no actions at a\n"
      "terminal, the dialog is shown on the screen.");
}

bool RequestCommand::chosen() const { return command_->parsed(); }

std::vector<DialogAction> RequestCommand::actions() const {
  std::vector<DialogAction> actions;
  std::size_t typed = 0, clicked = 0, accounts = 0;
  for (const CLI::Option* opt : command_->parse_order()) {
    if (opt == type_) {
      actions.push_back(typing(type_->results().at(typed++)));
    } else if (opt == click_) {
      actions.push_back({DialogAction::Kind::kClick, std::stoi(click_->results().at(clicked++)), {}});
    } else if (opt == account_) {
      // One dialog of the "DET" chain: the account typed, then OK.
      actions.push_back({DialogAction::Kind::kType, kAccountBox, account_->results().at(accounts++)});
      actions.push_back({DialogAction::Kind::kOk, 0, {}});
    } else if (opt == ok_) {
      actions.push_back({DialogAction::Kind::kOk, 0, {}});
    } else if (opt == enter_) {
      actions.push_back({DialogAction::Kind::kEnter, 0, {}});
    } else if (opt == cancel_) {
      actions.push_back({DialogAction::Kind::kCancel, 0, {}});
    }
  }
  return actions;
}

int RequestCommand::run(RunContext& ctx, LinuxPlatform& platform) const {
  // A person at the terminal fills the dialog in on the screen; given
  // actions, or without a terminal, the script answers it.
  std::vector<DialogAction> script = actions();
  if (script.empty() && stdin_is_terminal() && stdout_is_terminal())
    platform.interactive = true;
  else
    platform.dialog_driver = scripted_dialog(std::move(script));
  std::string client = client_, mode = mode_, type = report_type_;
  int16_t option = ledger_option_;
  const ClientLock lock(ctx, client);
  if (lock.refused()) return 1;
  REPORTPROC(ctx, client, mode, type, option);
  if (show_state_) show_state(ctx, std::cout);
  return mode == "X" ? 1 : 0;
}

}  // namespace qlrpt
