#include "cli/request_command.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/exit_status.h"
#include "cli/report_output.h"
#include "cli/request_fields.h"
#include "cli/state_listing.h"
#include "core/client_lock.h"
#include "core/dialog_model.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/report_type.h"
#include "entry/report_request.h"
#include "platform/linux_platform.h"

namespace qlrpt {

namespace {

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

std::string code_list() {
  std::string list;
  for (const ReportType& t : report_types()) list.append(list.empty() ? "" : " ").append(t.code);
  return list;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

const ReportType* find_report_code(std::string code) {
  code = upper(code);
  return is_known_report_type(code) ? &find_report_type(code) : nullptr;
}

std::string unknown_code_message(const std::string& code) {
  std::string message = "no report type '" + code + "'; the report types are " + code_list();
  const std::string wanted = upper(code);
  const ReportType* nearest = nullptr;
  std::size_t best = 3;
  for (const ReportType& t : report_types())
    if (const std::size_t d = edit_distance(wanted, t.code); d < best) best = d, nearest = &t;
  if (nearest) message += "; did you mean " + std::string(nearest->code) + "?";
  return message;
}

RequestCommand::RequestCommand(CLI::App& app) {
  command_ = app.add_subcommand("request", "Request a report through REPORTPROC, answering its options dialog");
  command_->add_option("CLIENT", client_, "Client directory")->required();
  command_->add_option("TYPE", report_type_, "Report type, in any letter case: " + code_list())->required();
  command_->add_option("--mode", mode_, "Output mode handed in (default S)");
  command_->add_option("--ledger-option", ledger_option_, "The ledger's option (default 0)");
  command_->add_option("-o,--output", output_file_,
                       "Make the report as for the printer and write it to FILE, delivering nothing else: .pdf a PDF, .txt plain text, "
                       "any other name the printer bytes")
      ->type_name("FILE");
  // The actions are kept as options of their own; their order across
  // options comes from the parse order.
  type_ = command_->add_option("--type", "Type TEXT into edit box ID (ID=TEXT)")
              ->type_name("ID=TEXT")
              ->check(CLI::Validator(typing_check, ""))
              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  click_ = command_->add_option("--click", "Click option button 124 or 125, OK 103 or Cancel 113")
               ->type_name("ID")
               ->check(CLI::Range(1, 9999))
               ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  for (const DialogField& f : all_dialog_fields()) {
    const std::string name = "--" + std::string(f.option);
    CLI::Option* opt = f.value_name.empty() ? command_->add_flag(name)
                                            : command_->add_option(name)->type_name(std::string(f.value_name));
    opt->description(std::string(f.help) + " (see ledgerly request TYPE --help)")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    fields_.emplace_back(opt, &f);
  }
  ok_ = command_->add_flag("--ok")->description("Press OK");
  enter_ = command_->add_flag("--enter")->description("Press Enter");
  cancel_ = command_->add_flag("--cancel")->description("Press Cancel");
  command_->add_flag("--show-state", show_state_, "Print every run state field afterwards");
  command_->footer(
      "The actions go to the dialogs in order: the DET request shows one dialog per account, and --account A\n"
      "stands for --type 101=A --ok. A dialog still open when the actions run out is confirmed with OK, and\n"
      "cancelled when OK is refused. Given no actions at a terminal, the dialog is shown on the screen.\n"
      "`ledgerly request TYPE --help` lists the fields of one report type's dialog, their ids and defaults.");
}

bool RequestCommand::chosen() const { return command_->parsed(); }

std::vector<DialogAction> RequestCommand::actions(const ReportType& type, std::string& problem) const {
  std::vector<DialogAction> actions;
  std::size_t typed = 0, clicked = 0;
  std::vector<std::size_t> used(fields_.size(), 0);
  const auto refuse = [&](std::string what) {
    problem = what + " is not part of the " + std::string(type.code) + " dialog (see ledgerly request " +
              std::string(type.code) + " --help)";
    return std::vector<DialogAction>{};
  };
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

int RequestCommand::run(RunContext& ctx, LinuxPlatform& platform) const {
  const ReportType* type = find_report_code(report_type_);
  if (!type) {
    std::cerr << "ledgerly: " << unknown_code_message(report_type_) << "\n";
    return kExitUsage;
  }
  std::string problem;
  std::vector<DialogAction> script = actions(*type, problem);
  if (!problem.empty()) {
    std::cerr << "ledgerly: " << problem << "\n";
    return kExitUsage;
  }
  std::optional<OutputFile> output;
  if (!output_file_.empty()) output = output_file_for(output_file_);
  if (!check_client(client_)) return kExitFailed;
  // A person at the terminal fills the dialog in on the screen; given
  // actions, or without a terminal, the script answers it.
  if (script.empty() && stdin_is_terminal() && stdout_is_terminal())
    platform.interactive = true;
  else
    platform.dialog_driver = scripted_dialog(std::move(script));
  std::string client = client_, mode = output ? "P" : mode_, code(type->code);
  int16_t option = ledger_option_;
  platform.view_title = std::string(type->title) + " (" + client_ + ")";
  platform.hold_delivery = output.has_value();
  const ClientLock lock(ctx, client);
  if (lock.refused()) return kExitBusy;
  REPORTPROC(ctx, client, mode, code, option);
  if (const std::string warning = take_statement_config_warning(ctx); !warning.empty()) std::cerr << "ledgerly: " << warning << "\n";
  if (show_state_) show_state(ctx, std::cout);
  // A chain of account details ends with Cancel once its accounts ran.
  const bool cancelled = ctx.state().CANCELLED != 0 && !(type->repeats && ctx.outcome().entries_called > 0);
  if (cancelled) return kExitCancelled;
  const int status = run_status(ctx, platform);
  if (status != kExitDone || !output) return status;
  return write_output_file(*output, client_, *type) ? kExitDone : kExitFailed;
}

}  // namespace qlrpt
