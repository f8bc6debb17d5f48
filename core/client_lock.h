// One run per client at a time. The host opens a client's files unshared;
// here a run takes an exclusive lock (flock) on the client directory's own
// descriptor, so that two runs on one client never interleave their files
// and write-backs. The directory exists before the run creates anything, so
// a client with nothing posted yet (no GLTRAN.CTL) is locked like any other,
// and the lock itself creates no file. A second run waits a bounded time
// (the context's lock wait) with a message, then ends with error 75. Different clients lock different
// directories and never wait on each other.
//
// Taken once per run where a run begins (the C entries and the command-line
// host), never inside the library: REPORTPROC calls the reports, and the
// account detail chain calls REPORTPROC again, under the one lock. The run
// context holds its release: a report lets the lock go as soon as its files
// are closed and its write-backs made (ReportFrame::deliver), so that a
// second run starts at once while a person reads the first one's report in
// the viewer or picks its printer.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

class RunContext;

// The wait of a run's context unless it sets its own (RunContext::set_lock_wait_ms).
inline constexpr int kClientLockWaitMs = 10000;
inline constexpr int kClientLockStepMs = 50;
inline constexpr std::string_view kClientLockWaitMessage =
    "Another report is running on this client; waiting for it to finish.";
inline constexpr std::string_view kClientLockBusyMessage =
    "The client's files are still in use by another report run; this run ends (error 75).";

class ClientLock {
 public:
  // Takes the lock of client_id's directory. An identifier that names no
  // directory (none there; an empty or NUL-holding identifier) runs
  // unlocked: there is nothing of the client to protect.
  ClientLock(RunContext& ctx, std::string_view client_id);
  ~ClientLock();
  ClientLock(const ClientLock&) = delete;
  ClientLock& operator=(const ClientLock&) = delete;

  // Another run kept the lock past the wait: the message was shown and
  // error 75 raised; the run must not go on.
  bool refused() const { return refused_; }
  bool held() const { return fd_ >= 0; }
  // Lets the lock go early; the run goes on unlocked.
  void release();
  // Takes it again after release(), waiting as the first time; false when
  // refused.
  bool retake();

 private:
  void acquire();

  RunContext& ctx_;
  std::string dir_;
  int fd_ = -1;
  bool refused_ = false;
  bool registered_ = false;  // the context holds this lock's release and retake
};

}  // namespace qlrpt
