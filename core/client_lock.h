// One run per client at a time. The host opens a client's files unshared;
// here a run takes an open file description lock (F_OFD_SETLK) on the
// client's GLTRAN.CTL for its whole length, so that two runs on one client
// never interleave their write-backs. A second run waits a bounded time
// with a message, then ends with error 75. Different clients lock different
// files and never wait on each other.
//
// Taken once per run where a run begins (the C entries and the command-line
// host), never inside the library: REPORTPROC calls the reports, and the
// account detail chain calls REPORTPROC again, under the one lock.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

class RunContext;

inline constexpr int kClientLockWaitMs = 10000;
inline constexpr int kClientLockStepMs = 250;
inline constexpr std::string_view kClientLockWaitMessage =
    "Another report is running on this client; waiting for it to finish.";
inline constexpr std::string_view kClientLockBusyMessage =
    "The client's files are still in use by another report run; this run ends (error 75).";

class ClientLock {
 public:
  // Takes the lock of client_id's GLTRAN.CTL. A client whose control file
  // cannot be opened for writing (none yet: nothing posted; a read-only
  // directory; an empty or NUL-holding identifier) runs unlocked.
  ClientLock(RunContext& ctx, std::string_view client_id);
  ~ClientLock();
  ClientLock(const ClientLock&) = delete;
  ClientLock& operator=(const ClientLock&) = delete;

  // Another run kept the lock past the wait: the message was shown and
  // error 75 raised; the run must not go on.
  bool refused() const { return refused_; }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool refused_ = false;
};

}  // namespace qlrpt
