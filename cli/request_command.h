// `ledgerly request CLIENT TYPE`: REPORTPROC as the host calls it, with the
// options dialog answered by the actions given on the command line, in the
// order they are given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entry/dialog_script.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace qlrpt {

class RunContext;
class LinuxPlatform;
struct DialogField;
struct ReportType;

class RequestCommand {
 public:
  // Adds the subcommand to app.
  explicit RequestCommand(CLI::App& app);

  bool chosen() const;
  // Runs the request after parsing; the exit status (cli/exit_status.h).
  int run(RunContext& ctx, LinuxPlatform& platform) const;

  // The dialog actions in command-line order for the type; empty with a
  // message in problem when an option or id is not one of its dialog's.
  std::vector<DialogAction> actions(const ReportType& type, std::string& problem) const;

 private:
  CLI::App* command_ = nullptr;
  CLI::Option* type_ = nullptr;
  CLI::Option* click_ = nullptr;
  CLI::Option* ok_ = nullptr;
  CLI::Option* enter_ = nullptr;
  CLI::Option* cancel_ = nullptr;
  std::vector<std::pair<CLI::Option*, const DialogField*>> fields_;
  std::string client_, report_type_, mode_ = "S", output_file_;
  int16_t ledger_option_ = 0;
  bool show_state_ = false;
};

// The row of a report code given in any letter case; null for none.
const ReportType* find_report_code(std::string code);
// The message for an unknown code: the valid codes, and the nearest one.
std::string unknown_code_message(const std::string& code);

}  // namespace qlrpt
