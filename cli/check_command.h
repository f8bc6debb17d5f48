// `ledgerly check CLIENT... [--json]`: what the client files hold that the
// reports would read without a word, one line per finding (file, record,
// what, what the reports will do with it), or one JSON object a line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace qlrpt {

class CheckCommand {
 public:
  explicit CheckCommand(CLI::App& app);
  bool chosen() const;
  // 0 when nothing is found, 3 when something is or a client is not there.
  int run(std::ostream& out) const;

 private:
  CLI::App* command_ = nullptr;
  std::vector<std::string> clients_;
  bool json_ = false;
};

}  // namespace qlrpt
