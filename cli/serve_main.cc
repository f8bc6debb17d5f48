// ledgerly-serve: the web pages of `ledgerly serve`, started by it with the
// same arguments.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>
#include <pthread.h>

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"
#include "cli/serve_command.h"
#include "platform/linux_platform.h"
#include "web/server.h"

extern char** environ;

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  CLI::App app{"ledgerly-serve: the web pages of ledgerly serve"};
  app.require_subcommand(1, 1);
  qlrpt::ServeCommand command(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? qlrpt::kExitDone : qlrpt::kExitUsage;
  }
  // The environment, taken once: the platform's, and the one the runs the
  // server starts are given.
  const qlrpt::Environment environment = qlrpt::Environment::current();
  if (const std::optional<std::string> problem = qlrpt::environment_problem(environment)) {
    std::cerr << "ledgerly: " << *problem << "\n";
    return qlrpt::kExitUsage;
  }
  qlrpt::web::ServeSettings settings;
  if (!qlrpt::split_listen(command.listen, settings.host, settings.port)) {
    std::cerr << "ledgerly: --listen takes ADDR:PORT, not '" << command.listen << "'\n";
    return qlrpt::kExitUsage;
  }
  settings.root = command.root;
  settings.jobs = command.jobs;
  settings.token = command.token;
  if (settings.token.empty() && !qlrpt::web::is_loopback(settings.host)) settings.token = qlrpt::web::random_token();
  settings.paths.program = command.program;
  if (settings.paths.program.empty()) {
    std::cerr << "ledgerly: start the pages with ledgerly serve\n";
    return qlrpt::kExitUsage;
  }
  for (char** e = environ; *e; ++e) settings.paths.environment.emplace_back(*e);
  std::error_code ec;
  std::string scratch = (fs::temp_directory_path(ec) / "ledgerly-serve-XXXXXX").string();
  if (ec || !::mkdtemp(scratch.data())) {
    std::cerr << "ledgerly: cannot make a scratch folder\n";
    return qlrpt::kExitFailed;
  }
  settings.paths.scratch = scratch;

  // The stop signals go to one thread, which stops the server; every other
  // thread (the server's workers among them) has them blocked.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  int status = qlrpt::kExitDone;
  {
    qlrpt::LinuxPlatform platform(environment);
    settings.paths.lock_wait_ms = platform.lock_wait_ms();
    qlrpt::web::Server server(platform, settings);
    std::string error;
    if (!server.bind(error)) {
      std::cerr << "ledgerly: " << error << "\n";
      status = error.find("token") != std::string::npos || error.find("folder") != std::string::npos ? qlrpt::kExitUsage
                                                                                                      : qlrpt::kExitFailed;
    } else {
      std::cout << "ledgerly serve: " << server.url() << std::endl;
      std::thread watcher([&server, stops] {
        int sig = 0;
        sigwait(&stops, &sig);
        server.stop();
      });
      server.run();
      pthread_kill(watcher.native_handle(), SIGTERM);
      watcher.join();
      std::cout << "ledgerly serve: stopped" << std::endl;
    }
  }
  fs::remove_all(scratch, ec);
  return status;
}
