// `ledgerly open [CLIENT]`: a menu a person at the terminal runs reports
// from. Without a client it first lists the client directories below the
// current one. Each report type is shown under its dialog title; choosing
// one runs REPORTPROC with its dialog on the screen, then the report is
// shown or printed, and the menu comes back.
#pragma once

#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace qlrpt {

class RunContext;
class LinuxPlatform;

class OpenCommand {
 public:
  // Adds the subcommand to app.
  explicit OpenCommand(CLI::App& app);

  bool chosen() const;
  // The exit status: 0 when the user left the menu, 1 when there was no
  // client to choose, 2 when there is no terminal to show the menu on, 3
  // when the screen's module cannot be opened.
  int run(RunContext& ctx, LinuxPlatform& platform) const;

 private:
  CLI::App* command_ = nullptr;
  std::string client_;
};

}  // namespace qlrpt
