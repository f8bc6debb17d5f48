/*
 * Adds a subcommand that goes through client directories and prints what check_client_files finds,
 * as plain lines or JSON objects. CheckCommand binds its members to the parser when it is built,
 * so the object has to stay where it is until parsing is over; chosen() then tells whether the
 * user picked it, and run() does the printing. One absent client or one finding is enough to
 * change the exit status, yet the remaining clients are still looked at.
 */
#include "cli/check_command.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>

#include "batch/batch_job.h"
#include "cli/exit_status.h"
#include "core/host_text.h"
#include "data/client_check.h"
#include "output/row.h"

namespace qlrpt {

CheckCommand::CheckCommand(CLI::App& app) {
  command_ = app.add_subcommand("check", "Check the client files for what the reports would read without a word");
  command_->add_option("CLIENT", clients_, "Client directories")->required();
  command_->add_flag("--json", json_, "One JSON object per finding, one a line");
  command_->footer(
      "Reads every host file of each client, changing none: sizes that are not a whole number of records,\n"
      "a client file shorter than its first record, the control record's count against the transaction\n"
      "file, index entries out of range or leading to another kind of record, chart records no index entry\n"
      "reaches, year-to-date files out of the chart's order, dates and periods that do not read.\n"
      "Exit status 0 when nothing is found, 3 when something is.");
}

bool CheckCommand::chosen() const { return command_->parsed(); }

int CheckCommand::run(std::ostream& out) const {
  int status = kExitDone;
  for (const std::string& client : clients_) {
    if (!client_is_here(client)) {
      status = kExitFailed;
      continue;
    }
    for (const ClientFinding& f : check_client_files(client)) {
      status = kExitFailed;
      if (!json_) {
        out << client_finding_line(client, f) << '\n';
        continue;
      }
      // dump() throws on strings that are not valid UTF-8, hence the conversions from the host's
      // code page. A record number of 0 becomes null.
      nlohmann::json j = {{"client", shown_name(client)},
                          {"file", f.file},
                          {"record", f.record > 0 ? nlohmann::json(f.record) : nlohmann::json(nullptr)},
                          {"what", cp437_to_utf8(f.what)},
                          {"effect", cp437_to_utf8(f.effect)}};
      out << j.dump() << '\n';
    }
  }
  return status;
}

}  // namespace qlrpt
