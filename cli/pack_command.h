// `ledgerly pack`: every report for many clients in one command. Clients
// run in forked worker processes, one client per process, so that a crash
// of one loses no other's output; the parent writes the run log as results
// arrive, shows progress, and ends with the summary and OUT/index.html.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace qlrpt {

class PackCommand {
 public:
  explicit PackCommand(CLI::App& app);

  bool chosen() const;
  // The exit status: 0 every report ran, 3 one or more failed (or the log
  // could not record one), 130 interrupted (143 by SIGTERM), 2 for a usage
  // error found after parsing.
  int run() const;

 private:
  CLI::App* command_ = nullptr;
  std::vector<std::string> clients_, sets_, accounts_;
  std::string all_, clients_from_, reports_, out_ = "pack", formats_ = "text,pdf", journal_format_ = "hledger", rerun_;
  int jobs_ = 0;
  bool print_ = false, dry_run_ = false, quiet_ = false;
};

}  // namespace qlrpt
