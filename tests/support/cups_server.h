// A private CUPS server for printing tests: its own configuration, spool and
// log in a temporary directory, listening on a Unix socket there, and queues
// whose device is a capture file. It touches no system printer. When cupsd
// cannot start, ok() is false and why() says why, for a skip notice.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qlrpt::testing {

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& why() const { return why_; }

  // "CUPS_SERVER=<socket>", for the programs that print.
  std::string server_setting() const { return "CUPS_SERVER=" + dir_ + "/cups.sock"; }

  // A queue of that name whose jobs land in capture(name): raw passes the
  // job's bytes unchanged; otherwise a PDF printer's queue, which takes
  // PDF. False (with why()) when lpadmin refuses.
  bool add_queue(const std::string& name, bool raw);
  // Makes the queue refuse new jobs.
  bool reject(const std::string& name);
  std::string capture(const std::string& name) const { return dir_ + "/out/" + name + ".bin"; }
  // The capture file's bytes once the job has reached it (empty after
  // seconds without it).
  std::string wait_for_capture(const std::string& name, double seconds = 20) const;

  // Stops the server now.
  void stop();

 private:
  int admin(const std::vector<std::string>& argv);

  std::string dir_;
  std::string why_;
  pid_t pid_ = -1;
};

}  // namespace qlrpt::testing
