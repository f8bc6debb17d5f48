// A run context: the report run state, the numbered file table, the
// directory relative host paths start from, the messages the run showed and
// the platform services one run works on. Every entry and report is a
// function of a context.
//
// Contexts share nothing mutable: a run on one never sees another's state,
// and two threads may run two contexts at once (each over its own platform,
// or over one whose services are safe to share). The C ABI's host entries
// keep one persistent context whose state carries from call to call, as the
// host expects; every other caller makes a fresh one per run:
//
//   RunContext ctx(platform, "/srv/clients");
//
// The run reaches the platform through the context (platform()): the
// messages are kept here as well as shown, and the viewer and the printer
// are told the context's directory, so that no path is ever taken from the
// process's working directory.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/client_lock.h"
#include "core/file_table.h"
#include "core/host_error.h"
#include "core/run_outcome.h"
#include "core/run_state.h"
#include "core/platform.h"

namespace qlrpt {

class RowSink;  // output/row.h: where an export's rows go

// The title of every message box of the library.
inline constexpr const char* kProductTitle = "Ledgerly";

// One message box the run showed.
struct RunMessage {
  std::string title;
  std::string text;
  bool operator==(const RunMessage&) const = default;
};

class RunContext {
 public:
  // directory: where relative host paths (a client identifier such as "C")
  // start from. Empty: the process's current directory at each open, the
  // host's own convention, kept only by the C ABI's persistent context.
  explicit RunContext(Platform& platform, std::string directory = {})
      : platform_(platform, messages_, directory_, outcome_), files_(failures_) {
    set_directory(std::move(directory));
  }
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  RunState& state() { return state_; }
  const RunState& state() const { return state_; }
  FileTable& files() { return files_; }
  Failures& failures() { return failures_; }
  // The platform as the run sees it: its messages kept, its paths from the
  // context's directory.
  Platform& platform() { return platform_; }
  RunOutcome& outcome() { return outcome_; }
  // The platform behind the context, as it was given.
  Platform& host_platform() { return platform_.inner(); }

  const std::string& directory() const { return directory_; }
  void set_directory(std::string directory) {
    directory_ = std::move(directory);
    files_.set_directory(directory_);
  }

  // Every message box shown in this context, in order.
  const std::vector<RunMessage>& messages() const { return messages_; }
  void clear_messages() { messages_.clear(); }

  // The export's sink for the report's rows; none in a printed run.
  RowSink* row_sink() const { return row_sink_; }
  void set_row_sink(RowSink* sink) { row_sink_ = sink; }

  // A message box titled "Ledgerly".
  void message(std::string_view text) { platform_.message_box(text, kProductTitle); }
  // A message box titled "Ledgerly" that is also a finding of the run: the
  // text shown is the finding's.
  void message(std::string_view text, Finding::Kind kind, Finding::Reason reason, std::string file = {}) {
    outcome_.add({kind, reason, std::move(file), std::string(text)});
    message(text);
  }
  // A finding of the run, shown to nobody here.
  void add_finding(Finding finding) { outcome_.add(std::move(finding)); }

  // How long a run waits for a client another run holds (the client lock).
  int lock_wait_ms() const { return lock_wait_ms_; }
  void set_lock_wait_ms(int milliseconds) { lock_wait_ms_ = milliseconds; }

  // The client's lock, once taken, hands the context its release and its
  // retake: a report lets it go as soon as its files are closed and its
  // write-backs made, before the viewer or printer waits on a person; retake
  // takes it again (false: refused, error 75 raised).
  void hold_client_lock(std::function<void()> release, std::function<bool()> retake = {}) {
    release_lock_ = std::move(release);
    retake_lock_ = std::move(retake);
  }
  // The run holds its client's lock now.
  bool holds_client_lock() const { return static_cast<bool>(release_lock_); }
  // True when a lock was held and is now let go.
  bool release_client_lock() {
    if (!release_lock_) return false;
    std::exchange(release_lock_, nullptr)();
    return true;
  }
  // Before a run goes on to another report (the account detail chain): the
  // lock let go is taken again. False when it was refused.
  bool retake_client_lock() {
    if (release_lock_ || !retake_lock_) return true;
    return std::exchange(retake_lock_, nullptr)();
  }

 private:
  // Forwards every service to the given platform, keeping the messages and
  // adding the context's directory where a path is handed on.
  class Services : public Platform {
   public:
    Services(Platform& inner, std::vector<RunMessage>& messages, const std::string& directory, RunOutcome& outcome)
        : inner_(inner), messages_(messages), directory_(directory), outcome_(outcome) {}
    Platform& inner() { return inner_; }

    void message_box(std::string_view text, std::string_view title) override {
      messages_.push_back({std::string(title), std::string(text)});
      inner_.message_box(text, title);
    }
    Delivered run_and_wait(std::string_view command_line, std::string_view directory) override {
      return kept(inner_.run_and_wait(command_line, directory.empty() ? std::string_view(directory_) : directory));
    }
    std::string get_the_printer(std::string_view path) override {
      std::string choice = inner_.get_the_printer(path);
      kept(inner_.take_choice_failure());
      return choice;
    }
    Delivered dll_print(const PrintJob& job) override {
      if (!job.directory.empty() || directory_.empty()) return kept(inner_.dll_print(job));
      PrintJob placed = job;
      placed.directory = directory_;
      return kept(inner_.dll_print(placed));
    }
    void beep() override { inner_.beep(); }
    CalendarDate today() override { return inner_.today(); }
    void sleep_ms(int milliseconds) override { inner_.sleep_ms(milliseconds); }
    void run_dialog(DialogModel& dialog) override { inner_.run_dialog(dialog); }
    std::string home_directory() override { return inner_.home_directory(); }

   private:
    // A failed delivery is the run's finding.
    Delivered kept(Delivered failed) {
      if (failed) outcome_.add(*failed);
      return failed;
    }

    Platform& inner_;
    std::vector<RunMessage>& messages_;
    const std::string& directory_;
    RunOutcome& outcome_;
  };

  std::vector<RunMessage> messages_;
  std::string directory_;
  RunOutcome outcome_;
  Services platform_;
  RunState state_;
  Failures failures_;
  FileTable files_;
  std::function<void()> release_lock_;
  std::function<bool()> retake_lock_;
  RowSink* row_sink_ = nullptr;
  int lock_wait_ms_ = kClientLockWaitMs;
};

// Host path of a file in the client directory: clientId + "\" + name.
inline std::string client_path(std::string_view client_id, std::string_view name) {
  std::string p(client_id);
  p += '\\';
  p += name;
  return p;
}

}  // namespace qlrpt
