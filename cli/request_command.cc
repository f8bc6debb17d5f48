/*
 * Runs one report request from the command line through REPORTPROC and turns its outcome into an
 * exit status. run() checks the report type, the dialog actions and the client before it sets up
 * the platform, takes the client's lock and starts the report. With an output file the platform
 * holds the reports back instead of delivering them, and they are written to that file once the
 * run has succeeded.
 */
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

std::string code_list() {
  std::string list;
  for (const ReportType& t : report_types()) list.append(list.empty() ? "" : " ").append(t.code);
  return list;
}

// Counts the single-letter insertions, deletions and replacements that turn a into b, keeping one
// row of the table. Before its update row[j] belongs to the previous letter of a, and diagonal
// saves the old row[j - 1], which has been overwritten by then. For "TX" and "TB" the row goes 0 1
// 2, then 1 0 1, then 2 1 1, so the distance is 1.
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

std::string unknown_code_message(const std::string& code) {
  std::string message = "no report type '" + code + "'; the report types are " + code_list();
  const std::string wanted = upper(code);
  const ReportType* nearest = nullptr;
  // Only a distance of 2 or less earns a suggestion, and on a tie the earlier row of the table
  // stays. "DTE" is 2 away from "DET", since swapped letters count as two replacements.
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
  // Made after the options above, because its constructor adds its own options to the same
  // subcommand. run() uses dialog_ without a test, relying on this line.
  dialog_.emplace(*command_, DialogOptions::Buttons::kButtons);
  command_->add_flag("--show-state", show_state_, "Print every run state field afterwards");
  command_->footer(
      "The actions go to the dialogs in order: the DET request shows one dialog per account, and --account A\n"
      "stands for --type 101=A --ok. A dialog still open when the actions run out is confirmed with OK, and\n"
      "cancelled when OK is refused. Given no actions at a terminal, the dialog is shown on the screen.\n"
      "`ledgerly request TYPE --help` lists the fields of one report type's dialog, their ids and defaults.");
}

bool RequestCommand::chosen() const { return command_->parsed(); }

int RequestCommand::run(RunContext& ctx, LinuxPlatform& platform) const {
  const ReportType* type = find_report_code(report_type_);
  if (!type) {
    std::cerr << "ledgerly: " << unknown_code_message(report_type_) << "\n";
    return kExitUsage;
  }
  std::string problem;
  // An empty script alone is no error, as it also means that no actions were given; only the text
  // in problem tells a refused option apart.
  std::vector<DialogAction> script = dialog_->actions(*type, problem);
  if (!problem.empty()) {
    std::cerr << "ledgerly: " << problem << "\n";
    return kExitUsage;
  }
  std::optional<ReportOutput> output;
  if (!output_file_.empty()) output = report_output_for(output_file_);
  if (!check_client(ctx, client_, type->code)) return kExitFailed;
  // A person at the terminal fills the dialog in on the screen; given
  // actions, or without a terminal, the script answers it.
  if (script.empty() && stdin_is_terminal() && stdout_is_terminal())
    platform.interactive = true;
  else
    platform.dialog_driver = scripted_dialog(std::move(script));
  // An output file forces mode "P", whatever --mode says, so that the report is made as for the
  // printer.
  std::string client = client_, mode = output ? "P" : mode_, code(type->code);
  int16_t option = ledger_option_;
  platform.view_title = std::string(type->title) + " (" + client_ + ")";
  platform.untitled_message_title = std::string(type->title);
  // Must be set before REPORTPROC runs: the reports then collect in held_reports, which
  // write_report_output() takes at the end.
  platform.hold_delivery = output.has_value();
  // The lock lasts until run() returns, so it also covers the reading of the client's report file
  // for the output. When it is refused, nothing has been run.
  const ClientLock lock(ctx, client);
  if (lock.refused()) return kExitBusy;
  REPORTPROC(ctx, client, mode, code, option);
  if (const std::string warning = take_statement_config_warning(ctx); !warning.empty()) std::cerr << "ledgerly: " << warning << "\n";
  if (show_state_) show_state(ctx, std::cout);
  // A dialog that ended on the options it refused was cancelled by nobody:
  // the options are wrong, a usage error.
  if (ctx.outcome().has(Finding::Reason::options_refused)) {
    std::cerr << "ledgerly: " << options_refused_message(*type) << "\n";
    return kExitUsage;
  }
  // Nothing is written for a run that failed, was refused or cancelled.
  const int status = exit_status(ctx.outcome());
  // Without an output file the status of the run is the final answer; with one, a failed write
  // still turns a finished run into a failure.
  if (status != kExitDone || !output) return status;
  const std::string failure =
      write_report_output(*output, client_, *type, ctx.state().CLIENTNAME, platform.environment(), platform.held_reports);
  if (!failure.empty()) std::cerr << "ledgerly: " << failure << "\n";
  return failure.empty() ? kExitDone : kExitFailed;
}

}  // namespace qlrpt
