// `ledgerly serve`: the practice's clients in a browser. A local web
// application over the client folders below a root: the clients, a client's
// reports with their options dialogs as forms, a report's rows as a table,
// its PDF and downloads, its print, and the month-end pack.
//
// It listens on 127.0.0.1 unless told otherwise; on any other address every
// request carries a token. Every request that runs a report, prints or starts
// a pack is a POST with the anti-forgery token of the visitor's cookie.
#pragma once

#include <memory>
#include <string>

#include "core/platform.h"
#include "web/runs.h"

namespace qlrpt::web {

struct ServeSettings {
  std::string root;  // the clients' folder
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  std::string token;  // empty: none asked (loopback only)
  int jobs = 0;       // requests handled at once; 0: the machine's cores
  ProgramPaths paths;
};

// Whether host is a loopback address (127.0.0.0/8, ::1, localhost).
bool is_loopback(const std::string& host);

// A token of 32 hexadecimal digits from the system's random source.
std::string random_token();

class Server {
 public:
  // The platform gives today's date and the home folder; it must be safe to
  // share between threads.
  Server(Platform& platform, ServeSettings settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the address; false with the reason.
  bool bind(std::string& error);
  int port() const;
  // The address to open, with the token when one is asked.
  std::string url() const;
  // Serves until stop(); then lets the requests being answered and the
  // packs running finish their reports.
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qlrpt::web
