// `ledgerly request CLIENT TYPE`: REPORTPROC as the host calls it, with the
// options dialog answered by the actions given on the command line, in the
// order they are given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entry/dialog_script.h"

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
  // Runs the request after parsing; the exit status: 1 when the dialog was
  // cancelled ("X" came back), else 0.
  int run(RunContext& ctx, LinuxPlatform& platform) const;

  // The dialog actions in command-line order.
  std::vector<DialogAction> actions() const;

 private:
  CLI::App* command_ = nullptr;
  CLI::Option* type_ = nullptr;
  CLI::Option* click_ = nullptr;
  CLI::Option* ok_ = nullptr;
  CLI::Option* enter_ = nullptr;
  CLI::Option* cancel_ = nullptr;
  CLI::Option* account_ = nullptr;
  std::string client_, report_type_, mode_ = "S";
  int16_t ledger_option_ = 0;
  bool show_state_ = false;
};

}  // namespace qlrpt
