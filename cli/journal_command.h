// ledgerly journal: a client's books as a journal for hledger, ledger-cli
// or beancount.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace qlrpt {

class Platform;

class JournalCommand {
 public:
  explicit JournalCommand(CLI::App& app);
  bool chosen() const;
  // The exit status: 0 done, 2 usage, 3 the run failed, 75 the client stayed busy.
  int run(Platform& platform) const;

 private:
  CLI::App* command_ = nullptr;
  std::string client_, format_ = "hledger", output_ = "-";
  int period_ = 0;
  bool year_ = false;
};

}  // namespace qlrpt
