// `ledgerly request CLIENT TYPE`: REPORTPROC as the host calls it, with the
// options dialog answered by the actions given on the command line, in the
// order they are given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/request_fields.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace qlrpt {

class RunContext;
class LinuxPlatform;

class RequestCommand {
 public:
  // Adds the subcommand to app.
  explicit RequestCommand(CLI::App& app);

  bool chosen() const;
  // Runs the request after parsing; the exit status (cli/exit_status.h).
  int run(RunContext& ctx, LinuxPlatform& platform) const;

 private:
  CLI::App* command_ = nullptr;
  std::optional<DialogOptions> dialog_;  // made once the options before it are
  std::string client_, report_type_, mode_ = "S", output_file_;
  int16_t ledger_option_ = 0;
  bool show_state_ = false;
};

// The message for an unknown code: the valid codes, and the nearest one.
std::string unknown_code_message(const std::string& code);

}  // namespace qlrpt
