/*
 * Starts the web server by replacing this process with the separate ledgerly-serve program. The
 * constructor declares the server's options so that the parser checks them and shows them in the
 * help. exec_server() then checks the listen address, finds the server relative to the running
 * program and passes the original arguments on, so the server reads them again for itself.
 */
#include "cli/serve_command.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace qlrpt {

namespace {

namespace fs = std::filesystem;

// Asks the kernel for the running program's path, which works however it was started. readlink()
// adds no closing zero, so the string is built from the length returned; a failure gives an empty
// string.
std::string own_program() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

// Splits at the last colon, since an IPv6 address holds colons of its own: "[::1]:8080" gives host
// "::1" and port 8080, and ":8080" gives 127.0.0.1. At most five digits are let through, so the
// conversion cannot overflow, and 65536 is then refused by the range. host may already be changed
// when the result is false.
bool split_listen(const std::string& text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) host = "127.0.0.1";
  const std::string p = text.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(p);
  return port <= 65535;
}

ServeCommand::ServeCommand(CLI::App& app) {
  command_ = app.add_subcommand("serve", "The clients' reports in a browser: a local web application over the client folders");
  command_->add_option("--all", root, "The folder whose client folders are served (default: the working directory)")
      ->type_name("ROOT");
  command_->add_option("--listen", listen, "Address and port (default 127.0.0.1:8080; any other address needs a token)")
      ->type_name("ADDR:PORT");
  command_->add_option("--token", token, "The token every request carries (made at start when another address is given)")
      ->type_name("TOKEN");
  command_->add_option("--jobs", jobs, "Requests answered at once (default: the machine's cores)")->check(CLI::Range(1, 256));
  // The ledgerly program the server starts its reports' runs with, handed on
  // by ledgerly.
  command_->add_option("--program", program)->group("");
}

bool ServeCommand::chosen() const { return command_->parsed(); }

int ServeCommand::exec_server(int argc, char** argv) const {
  std::string host;
  int port = 0;
  // Only the form is checked here, so that a mistyped address is a usage error before anything
  // starts; host and port are not used further.
  if (!split_listen(listen, host, port)) {
    std::cerr << "ledgerly: --listen takes ADDR:PORT, not '" << listen << "'\n";
    return kExitUsage;
  }
  const std::string self = own_program();
  const fs::path folder = fs::path(self).parent_path();
  // Beside the program in the build folder, in the library folder's
  // ledgerly/ once installed.
  std::string server = (folder / "ledgerly-serve").string();
  if (::access(server.c_str(), X_OK) != 0) server = (folder / LEDGERLY_SERVE_FROM_PROGRAM / "ledgerly-serve").string();
  std::vector<std::string> args{server};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  args.emplace_back("--program");
  args.push_back(self);
  std::vector<char*> list;
  // The pointers lead into the strings of args, so args must be complete before this loop and stay
  // unchanged until execv(), which also needs the closing null.
  for (std::string& a : args) list.push_back(a.data());
  list.push_back(nullptr);
  ::execv(server.c_str(), list.data());
  // Reached only when execv() failed, as on success it does not return.
  std::cerr << "ledgerly: cannot start " << server << ": " << std::strerror(errno) << "\n";
  return kExitFailed;
}

}  // namespace qlrpt
