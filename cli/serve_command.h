// ledgerly serve: the web pages over the client folders below a root.
//
// The pages are served by the program ledgerly-serve (cli/serve_main.cc),
// which links the HTTP library and the C++ runtime it needs: `ledgerly
// serve` checks its options and starts it in its own place, so that no other
// subcommand loads either.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace qlrpt {

class ServeCommand {
 public:
  explicit ServeCommand(CLI::App& app);
  bool chosen() const;
  // From ledgerly: replaces the process with ledgerly-serve, handing on the
  // same arguments; returns only when it cannot be started (3).
  int exec_server(int argc, char** argv) const;

  std::string root = ".", listen = "127.0.0.1:8080", token, program;
  int jobs = 0;

 private:
  CLI::App* command_ = nullptr;
};

// "ADDR:PORT", "[::1]:PORT" or ":PORT" (127.0.0.1); false when it is none.
bool split_listen(const std::string& text, std::string& host, int& port);

}  // namespace qlrpt
